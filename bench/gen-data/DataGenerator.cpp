/*
 * Fills an empty data directory with a reproducible school-fee data set: the name lists, course
 * items combined from subject, level and format, students, then receipts with their lines, all
 * drawn from one seeded Rng so the same options give the same rows. Generate points AppPaths at
 * the target directory and the Restore guard puts the previous one back on every later return.
 * Rows go through Writer and prepared Inserters, with a commit every kChunk rows; the first
 * failing statement's message lands in *error and Generate returns false. It ends by writing the
 * receipt-number settings, installing the templates and restoring full sync with a checkpoint.
 */
#include "DataGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "AppPaths.h"
#include "Database.h"
#include "Money.h"
#include "SettingsFile.h"
#include "ShippedTemplates.h"

namespace BenchData {

using Money::FormatMoney;
using Money::GetMoneyBig;
using Money::GetMoneyDigit;
using Money::ParseMoney;

// Small and Medium give three values and leave the fourth member at its default; Full breaks out
// to the return after the switch.
Plan PlanFor(Size size) {
  switch (size) {
    case Size::Small:
      return {200, 60, 500};
    case Size::Medium:
      return {2000, 500, 20000};
    case Size::Full:
      break;
    case Size::Large:
      // A school group over ten years: ten times the students and receipts,
      // one catalogue of course items.
      return {200000, 2000, 2000000, 10};
  }
  return {20000, 2000, 200000, 5};
}

// Trimmed and case-insensitive; unknown text leaves *size as it was and returns false.
bool ParseSize(const QString& text, Size* size) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("small"))
    *size = Size::Small;
  else if (t == QLatin1String("medium"))
    *size = Size::Medium;
  else if (t == QLatin1String("full"))
    *size = Size::Full;
  else if (t == QLatin1String("large"))
    *size = Size::Large;
  else
    return false;
  return true;
}

// A fixed end, so runs without an explicit end date produce the same dates.
QDate DefaultEndDate() {
  return QDate(2026, 11, 30);
}

namespace {

// Students and receipts open a transaction at every index divisible by kChunk and commit after
// each kChunk-th row or the last one.
constexpr int kChunk = 5000;  // rows per transaction

// A deterministic source of choices; the standard distributions may differ
// between libraries, plain arithmetic on the engine's output does not.
class Rng {
 public:
  explicit Rng(quint64 seed) : engine_(seed) {}
  // For n <= 1 the engine is not advanced, which keeps later draws unchanged.
  int below(int n) { return n <= 1 ? 0 : int(engine_() % quint64(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // The top 53 bits of the draw times 2^-53, giving a value in [0, 1).
  double unit() { return double(engine_() >> 11) * (1.0 / 9007199254740992.0); }
  bool chance(double p) { return unit() < p; }
  template <typename T>
  const T& pick(const QVector<T>& v) {
    return v.at(below(int(v.size())));
  }
  // Index by weight.
  int weighted(const QVector<double>& cumulative) {
    // x lies below the total weight; the index is that of the first running sum above x, e.g.
    // weights 1 and 3 give sums 1 and 4, and x = 2.5 picks index 1.
    const double x = unit() * cumulative.last();
    return int(std::upper_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin());
  }

 private:
  std::mt19937_64 engine_;
};

// Running sums of the weights, the form weighted() expects.
QVector<double> cumulate(const QVector<double>& weights) {
  QVector<double> c;
  double sum = 0;
  for (double w : weights) c << (sum += w);
  return c;
}

// One string per UTF-16 unit of the text.
QStringList chars(const char* utf8) {
  QStringList out;
  for (const QChar c : QString::fromUtf8(utf8)) out << QString(c);
  return out;
}

// Common surnames, most frequent first.
const QStringList& surnames() {
  static const QStringList s = [] {
    QStringList l = chars(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏"
        "魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵"
        "万钱严覃武戴莫孔向汤");
    // Appended after the single-character surnames, so these get the smallest weights.
    l << "欧阳"
      << "司马"
      << "诸葛"
      << "上官";
    return l;
  }();
  return s;
}

const QStringList& maleChars() {
  static const QStringList s =
      chars("伟强磊军洋勇杰涛明超辉华鹏飞刚平斌波宇浩然博文轩泽昊天宏志俊峰凯晨阳瑞鑫子豪诚睿航锐");
  return s;
}

const QStringList& femaleChars() {
  static const QStringList s =
      chars("芳娜敏静丽秀英艳娟霞燕玲桂兰萍红琳婷雪梅晶倩颖佳欣怡梦涵雨诗悦琪思萱可馨彤语嘉妍");
  return s;
}

// The surname by weight, one given character always and a second one 70% of the time.
QString personName(Rng& rng, const QVector<double>& surnameWeights, bool male) {
  const QStringList& given = male ? maleChars() : femaleChars();
  QString name = surnames().at(rng.weighted(surnameWeights));
  name += given.at(rng.below(int(given.size())));
  if (rng.chance(0.7)) name += given.at(rng.below(int(given.size())));
  return name;
}

struct Subject {
  const char* name;
  const char* code;
  double cost;  // price factor
};

const QVector<Subject>& subjects() {
  static const QVector<Subject> s = {
      {"英语", "YY", 1.0},       {"少儿英语", "SEYY", 1.0}, {"新概念英语", "XGNYY", 1.1},
      {"雅思", "YS", 1.8},       {"托福", "TF", 1.9},       {"日语", "RY", 1.2},
      {"韩语", "HY", 1.2},       {"数学", "SX", 1.0},       {"奥数", "AS", 1.3},
      {"语文", "YW", 0.9},       {"作文", "ZW", 0.9},       {"物理", "WL", 1.1},
      {"化学", "HX", 1.1},       {"生物", "SW", 1.0},       {"美术", "MS", 0.9},
      {"素描", "SM", 0.9},       {"国画", "GH", 1.0},       {"书法", "SF", 0.8},
      {"硬笔书法", "YBSF", 0.7}, {"钢琴", "GQ", 1.6},       {"古筝", "GZ", 1.4},
      {"吉他", "JT", 1.1},       {"小提琴", "XTQ", 1.5},    {"声乐", "SY", 1.3},
      {"舞蹈", "WD", 1.0},       {"拉丁舞", "LDW", 1.1},    {"街舞", "JW", 1.0},
      {"跆拳道", "TQD", 0.9},    {"围棋", "WQ", 1.0},       {"国际象棋", "GJXQ", 1.0},
      {"编程", "BC", 1.5},       {"机器人", "JQR", 1.6},    {"会计", "KJ", 1.2},
      {"办公软件", "BGRJ", 0.8}, {"平面设计", "PMSJ", 1.3}, {"演讲与口才", "YJYKC", 1.0},
      {"播音主持", "BYZC", 1.2}, {"珠心算", "ZXS", 0.8},    {"篮球", "LQ", 0.8},
      {"游泳", "YOY", 0.9}};
  return s;
}

struct Level {
  const char* name;
  const char* code;
  double factor;
};

const QVector<Level>& levels() {
  static const QVector<Level> l = {{"启蒙", "QM", 0.8},  {"初级", "CJ", 0.9},  {"中级", "ZJ", 1.0},
                                   {"高级", "GJ", 1.2},  {"提高", "TG", 1.1},  {"冲刺", "CC", 1.3},
                                   {"一级", "1J", 0.85}, {"二级", "2J", 0.9},  {"三级", "3J", 0.95},
                                   {"四级", "4J", 1.0},  {"五级", "5J", 1.05}, {"六级", "6J", 1.1}};
  return l;
}

struct Format {
  const char* name;
  const char* code;
  const char* unit;
  int minPrice;  // yuan, before the subject and level factors
  int maxPrice;
};

const QVector<Format>& formats() {
  static const QVector<Format> f = {
      {"一对一", "YDY", "课时", 150, 300}, {"小班课", "XBK", "课时", 60, 120},
      {"班课", "BK", "学期", 1500, 3800},  {"周末班", "ZMB", "学期", 1800, 4200},
      {"寒假班", "HJB", "次", 900, 2200},  {"暑假班", "SJB", "次", 1200, 2800},
      {"月卡", "YK", "月", 400, 1200},     {"教材", "JC", "套", 30, 260}};
  return f;
}

struct Product {
  QString name;
  QString unit;
  qint64 priceCents;
};

struct Student {
  QString cardNo;
};

// The digits of a check character of an identity card number.
QString idCardNumber(Rng& rng, QDate birth, bool male) {
  static const QStringList regions = {"110105", "310104", "440106", "330106", "510107",
                                      "420106", "320102", "370102", "610113", "430104"};
  // Region code, birth date as yyyyMMdd and a three-digit sequence that is odd for men (2k + 1)
  // and even for women.
  QString s = regions.at(rng.below(int(regions.size()))) + birth.toString("yyyyMMdd");
  int seq = rng.between(0, 499) * 2 + (male ? 1 : 0);
  s += QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char checks[] = "10X98765432";
  int sum = 0;
  // The 17 digits weighted and summed; the remainder modulo 11 selects the final character from
  // checks.
  for (int i = 0; i < 17; ++i) sum += (s.at(i).unicode() - '0') * weights[i];
  return s + QLatin1Char(checks[sum % 11]);
}

QString address(Rng& rng) {
  static const QStringList districts = {"城关区", "高新区", "经开区", "东城区", "西城区",
                                        "南湖区", "北塘区", "滨江区", "新城区", "开发区"};
  static const QStringList roads = {"人民路", "解放路", "建设路", "中山路", "和平路", "朝阳路",
                                    "文化路", "胜利路", "光明路", "学府路", "长江路", "黄河路",
                                    "新华路", "青年路", "育才路", "幸福路"};
  static const QStringList estates = {"阳光小区", "锦绣花园", "翠苑",     "金色家园", "御景湾",
                                      "书香苑",   "滨河小区", "世纪新城", "紫荆花园", "康乐小区"};
  QString a = districts.at(rng.below(int(districts.size()))) +
              roads.at(rng.below(int(roads.size()))) + QString::number(rng.between(1, 399)) + "号";
  if (rng.chance(0.6))
    a += estates.at(rng.below(int(estates.size()))) + QString::number(rng.between(1, 30)) + "栋" +
         QString::number(rng.between(1, 30)) +
         QStringLiteral("%1").arg(rng.between(1, 4), 2, 10, QLatin1Char('0')) + "室";
  return a;
}

QString phone(Rng& rng) {
  static const char* heads[] = {"13", "15", "17", "18", "19"};
  // Two head digits and nine random ones: eleven digits.
  QString p = QString::fromLatin1(heads[rng.below(5)]);
  for (int i = 0; i < 9; ++i) p += QChar('0' + rng.below(10));
  return p;
}

QString qq(Rng& rng) {
  // 30% are a "wx_" handle of eight lowercase letters; the rest are numbers of seven to ten digits
  // with no leading zero.
  if (rng.chance(0.3)) {
    QString w = QStringLiteral("wx_");
    for (int i = 0; i < 8; ++i) w += QChar('a' + rng.below(26));
    return w;
  }
  QString q = QString::number(rng.between(1, 9));
  const int len = rng.between(6, 9);
  for (int i = 0; i < len; ++i) q += QChar('0' + rng.below(10));
  return q;
}

// One prepared insert used for many rows, bound by position.
class Inserter {
 public:
  // Prepared once here; a failed prepare is kept in ok_ and the caller must check it before run.
  Inserter(QSqlDatabase db, const QString& sql) : query_(db) { ok_ = query_.prepare(sql); }
  bool ok() const { return ok_; }
  QString error() const { return query_.lastError().text(); }
  // Text columns hold '' rather than NULL, as the program writes them.
  bool run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
      const QVariant& v = values.at(i);
      // Null and empty strings are both bound as ''; values of other types are bound unchanged.
      if (v.typeId() == QMetaType::QString && v.toString().isNull())
        query_.bindValue(i, QStringLiteral(""));
      else
        query_.bindValue(i, v);
    }
    return query_.exec();
  }
  QVariant lastId() const { return query_.lastInsertId(); }

 private:
  QSqlQuery query_;
  bool ok_ = false;
};

class Writer {
 public:
  Writer(QSqlDatabase db, QString* error) : db_(db), error_(error) {}
  bool begin() { return check(db_.transaction(), "begin: " + db_.lastError().text()); }
  bool commit() { return check(db_.commit(), "commit: " + db_.lastError().text()); }
  bool exec(const QString& sql) {
    QSqlQuery q(db_);
    return check(q.exec(sql), q.lastError().text());
  }
  bool check(bool ok, const QString& message) {
    // Only the first failure is kept: a message is stored only while *error_ is empty, and a blank
    // one is replaced by a generic text.
    if (!ok && error_ && error_->isEmpty())
      *error_ = message.trimmed().isEmpty() ? QStringLiteral("database statement failed") : message;
    return ok;
  }
  // Inserts the names and answers their IDs in the same order.
  QVector<int> names(const QString& table, const QStringList& names) {
    QVector<int> ids;
    Inserter ins(db_, QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(table));
    if (!check(ins.ok(), ins.error())) return ids;
    for (const QString& n : names) {
      // A failed insert gives an empty vector, as does a failed prepare, so callers detect both
      // through an empty result or the error text.
      if (!checkRun(ins, ins.run({n}))) return {};
      ids << ins.lastId().toInt();
    }
    return ids;
  }
  bool checkRun(const Inserter& ins, bool ok) { return ok || check(false, ins.error()); }
  // Every name in the table in ID order, whatever inserted it.
  QStringList existing(const QString& table) {
    QStringList out;
    QSqlQuery q(db_);
    if (!check(q.exec(QStringLiteral("SELECT Name FROM %1 ORDER BY ID").arg(table)),
               q.lastError().text()))
      return out;
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  QSqlDatabase db() const { return db_; }

 private:
  QSqlDatabase db_;
  QString* error_;
};

// The taken set is shared across calls, so teachers, accountants, rechecks and cashiers never
// share a name; draws already taken are simply repeated.
QStringList uniqueNames(Rng& rng, const QVector<double>& surnameWeights, int count,
                        std::set<QString>* taken) {
  QStringList out;
  while (out.size() < count) {
    const QString n = personName(rng, surnameWeights, rng.chance(0.5));
    if (taken->insert(n).second) out << n;
  }
  return out;
}

// Day weights over the period: the school grows year by year, and more
// students pay before the spring and autumn terms and the summer holidays.
QVector<double> dayWeights(QDate first, int days) {
  static const double month[12] = {0.8, 1.4, 1.5, 0.9, 0.8, 0.9, 1.6, 1.5, 1.6, 0.9, 0.8, 0.7};
  QVector<double> w;
  w.reserve(days);
  for (int d = 0; d < days; ++d) {
    const QDate date = first.addDays(d);
    // Growth rises from 1.0 on the first day towards 2.2 on the last; a Saturday in a 1.6 month
    // near the end weighs about 2.2 × 1.6 × 1.3 ≈ 4.6.
    const double growth = 1.0 + 1.2 * double(d) / double(days);
    const double weekday = date.dayOfWeek() >= 6 ? 1.3 : 1.0;
    w << growth * month[date.month() - 1] * weekday;
  }
  return w;
}

}  // namespace

bool Generate(const QString& dataDir, const Options& options, Result* result, QString* error,
              const std::function<void(const QString&)>& progress) {
  QString localError;
  // The error pointer is optional; a local string takes the messages when it is null.
  if (!error) error = &localError;
  error->clear();
  auto say = [&](const QString& s) {
    if (progress) progress(s);
  };
  const QString dir = QDir(dataDir).absolutePath();
  // Refuses a directory that already holds a database rather than adding to it.
  if (QFileInfo::exists(dir + "/Data.mdb")) {
    *error = QStringLiteral("%1 already holds a database").arg(dir);
    return false;
  }
  if (!QDir().mkpath(dir)) {
    *error = QStringLiteral("cannot create %1").arg(dir);
    return false;
  }

  const QString previousDir = AppPaths::dataDir();
  Database::CloseAll();
  AppPaths::setDataDir(dir);
  // Runs on every return from here on, closing the generator's connections before the old data
  // directory comes back.
  struct Restore {
    QString dir;
    ~Restore() {
      Database::CloseAll();
      AppPaths::setDataDir(dir);
    }
  } restore{previousDir};

  if (!Database::OpenConnection(3, Database::kAccess)) {
    *error = QStringLiteral("cannot create the database in %1").arg(dir);
    return false;
  }
  Writer w(Database::Connection(Database::kAccess), error);
  // Speed while filling; the program's own setting is back before the end.
  if (!w.exec("PRAGMA synchronous=OFF")) return false;

  const Plan plan = PlanFor(options.size);
  Rng rng(options.seed);
  QVector<double> surnameWeights;
  // Weight 100 / (i + 4): the first surname 25, the second 20, the tenth about 7.1; cumulated for
  // weighted().
  for (int i = 0; i < surnames().size(); ++i) surnameWeights << 100.0 / (i + 4);
  surnameWeights = cumulate(surnameWeights);

  // Name lists.
  say("name lists");
  if (!w.begin()) return false;
  const QVector<int> schools =
      w.names("tb_School",
              {"第一中学", "第二中学",   "第三中学",     "实验中学", "外国语学校", "育才中学",
               "师大附中", "第十五中学", "第二十七中学", "实验小学", "第一小学",   "城南小学",
               "城北小学", "东方红小学", "育英小学",     "新华小学", "光明小学",   "阳光小学",
               "培正小学", "朝阳小学",   "科技大学",     "师范大学", "财经学院",   "职业技术学院",
               "医学院",   "艺术学院",   "幼儿园大班",   "第六中学", "铁路中学",   "社会学员"});
  QStringList majorNames;
  // i * 5 / 3 for i from 0 to 23 picks 24 distinct subjects from index 0 to 38.
  for (int i = 0; i < 24; ++i) majorNames << QString::fromUtf8(subjects().at(i * 5 / 3).name);
  const QVector<int> majors = w.names("tb_Major", majorNames);
  std::set<QString> takenNames;
  const QVector<int> teachers =
      w.names("tb_Teacher", uniqueNames(rng, surnameWeights, 40, &takenNames));
  const QVector<int> studyTimes =
      w.names("tb_StudyTime", {"周一至周五 晚上", "周一三五 晚上", "周二四 晚上", "周六 上午",
                               "周六 下午", "周日 上午", "周日 下午", "周末全天", "寒假", "暑假"});
  w.names("tb_ProductUnit", {"本"});
  w.names("tb_PayType", {"对公转账"});
  const QStringList accountants = uniqueNames(rng, surnameWeights, 5, &takenNames);
  const QStringList rechecks = uniqueNames(rng, surnameWeights, 4, &takenNames);
  const QStringList cashiers = uniqueNames(rng, surnameWeights, 4, &takenNames);
  w.names("tb_Accountant", accountants);
  w.names("tb_ReCheck", rechecks);
  w.names("tb_Cashier", cashiers);
  const QStringList remarks = {"已开发票",   "分期付款第一期", "分期付款第二期", "老学员续费",
                               "转介绍优惠", "团报优惠",       "含教材费",       "家长代缴"};
  w.names("tb_Remark", remarks);
  const QStringList payTypes = w.existing("tb_PayType");
  // names() and existing() report failure through the error text rather than a return value, so
  // that text is checked before committing.
  if (!error->isEmpty() || !w.commit()) return false;
  if (schools.isEmpty() || majors.isEmpty() || teachers.isEmpty() || studyTimes.isEmpty() ||
      payTypes.isEmpty()) {
    if (error->isEmpty()) *error = QStringLiteral("name lists incomplete");
    return false;
  }
  QVector<double> payWeights;
  // The four named pay types get fixed weights and every other name 5.
  for (const QString& p : payTypes)
    payWeights << (p == QStringLiteral("微信")     ? 40
                   : p == QStringLiteral("支付宝") ? 25
                   : p == QStringLiteral("现金")   ? 15
                   : p == QStringLiteral("银行卡") ? 15
                                                   : 5);
  payWeights = cumulate(payWeights);

  // Course items: a fee and a discount line first, then subject, level and
  // format combinations in a fixed shuffled order.
  say("course items");
  QVector<Product> products;
  // The fee and the discount take indices 0 and 1, which the line picking for receipts relies on.
  products << Product{"报名费", "次", 5000} << Product{"优惠减免", "次", -10000};
  {
    QVector<int> combos;
    const int nl = int(levels().size()), nf = int(formats().size());
    // 40 subjects × 12 levels × 8 formats give 3840 combinations, shuffled by Fisher–Yates with
    // the seeded Rng.
    for (int i = 0; i < subjects().size() * nl * nf; ++i) combos << i;
    for (int i = int(combos.size()) - 1; i > 0; --i) std::swap(combos[i], combos[rng.below(i + 1)]);
    if (!w.begin()) return false;
    Inserter ins(w.db(),
                 "INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)");
    if (!w.check(ins.ok(), ins.error())) return false;
    for (const Product& p : products)
      if (!w.checkRun(ins, ins.run({p.name == "报名费" ? "BMF" : "YHJM", p.name, p.unit,
                                    double(p.priceCents) / 100.0, QString()})))
        return false;
    for (int k = 0; products.size() < plan.products; ++k) {
      const int c = combos.at(k);
      const Subject& s = subjects().at(c / (nl * nf));
      const Level& l = levels().at((c / nf) % nl);
      const Format& f = formats().at(c % nf);
      double yuan = rng.between(f.minPrice, f.maxPrice) * s.cost * l.factor;
      // Whole tens for larger prices, halves of a yuan now and then for small ones.
      qint64 cents = yuan >= 100 ? qint64(std::llround(yuan / 10.0)) * 1000
                                 : qint64(std::llround(yuan * 2.0)) * 50;
      const Product p{
          QString::fromUtf8(s.name) + QString::fromUtf8(l.name) + QString::fromUtf8(f.name),
          QString::fromUtf8(f.unit), cents};
      const QString code = QString::fromUtf8(s.code) + l.code + f.code;
      const QString remark =
          rng.chance(0.1) ? remarks.at(rng.below(int(remarks.size()))) : QString();
      if (!w.checkRun(ins, ins.run({code, p.name, p.unit, double(cents) / 100.0, remark})))
        return false;
      products << p;
    }
    if (!w.commit()) return false;
  }

  // Students enrol evenly over the period; the number is the year of
  // enrolment and a running number within that year.
  say("students");
  const QDate endDate = options.endDate;
  // The period ends on endDate and spans plan.years years, e.g. 1826 or 1827 days for five years
  // depending on leap days.
  const QDate firstDate = endDate.addYears(-plan.years).addDays(1);
  const int days = int(firstDate.daysTo(endDate)) + 1;
  QVector<Student> students;
  students.reserve(plan.students);
  {
    Inserter ins(w.db(),
                 "INSERT INTO tb_Student (SchoolID, MajorID, TeacherID, StudyTimeID, Sex, "
                 "StudentCardNo, StudentName, Phone, QQ, IDcard, Addr) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!w.check(ins.ok(), ins.error())) return false;
    int year = 0, seq = 0;
    // Indices below existing get a negative offset and so enrol before firstDate; index existing
    // enrols on firstDate itself.
    const int existing = plan.students / 10;
    for (int i = 0; i < plan.students; ++i) {
      if (i % kChunk == 0 && !w.begin()) return false;
      // A tenth were students already before the period began.
      const QDate enrolled =
          firstDate.addDays((qint64(i) - existing) * days / (plan.students - existing));
      // The running number restarts with each enrolment year; the card number is the year followed
      // by it, padded to five digits.
      if (enrolled.year() != year) {
        year = enrolled.year();
        seq = 0;
      }
      const QString cardNo = QStringLiteral("%1%2").arg(year).arg(++seq, 5, 10, QLatin1Char('0'));
      const bool male = rng.chance(0.5);
      // Six to 22 years before enrolment, less up to 364 days.
      const QDate birth = enrolled.addYears(-rng.between(6, 22)).addDays(-rng.between(0, 364));
      const QVariantList row{schools.at(rng.below(int(schools.size()))),
                             majors.at(rng.below(int(majors.size()))),
                             teachers.at(rng.below(int(teachers.size()))),
                             studyTimes.at(rng.below(int(studyTimes.size()))),
                             male ? QStringLiteral("男") : QStringLiteral("女"),
                             cardNo,
                             personName(rng, surnameWeights, male),
                             phone(rng),
                             qq(rng),
                             idCardNumber(rng, birth, male),
                             address(rng)};
      if (!w.checkRun(ins, ins.run(row))) return false;
      students << Student{cardNo};
      if ((i + 1) % kChunk == 0 || i + 1 == plan.students) {
        if (!w.commit()) return false;
      }
    }
  }

  // Receipts: moments over the period by day weight, in order of entry.
  say("receipts");
  const QVector<double> dayCumulative = cumulate(dayWeights(firstDate, days));
  QVector<qint64> moments;  // seconds from the first day's midnight
  moments.reserve(plan.receipts);
  for (int i = 0; i < plan.receipts; ++i) {
    const int day = std::min(rng.weighted(dayCumulative), days - 1);
    // Between 08:00:00 and 20:59:59 on the drawn day.
    moments << qint64(day) * 86400 + rng.between(8 * 3600, 20 * 3600 + 59 * 60 + 59);
  }
  // Sorted so receipt numbers and receipt times increase together.
  std::sort(moments.begin(), moments.end());

  Inserter main(w.db(),
                "INSERT INTO tb_ReceiptMain (ReceiptNO, ReceiptDate, CardNo, PayType, Accountant, "
                "Recheck, Cashier, TotalMoney, TotalMoneyBig, Remark) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Inserter detail(w.db(),
                  "INSERT INTO tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, "
                  "Num, SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, "
                  "Money2, Money1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!w.check(main.ok(), main.error()) || !w.check(detail.ok(), detail.error())) return false;

  Result r;
  r.students = int(students.size());
  r.products = int(products.size());
  // 35% of the students, at least one.
  const int window = std::max(1, plan.students * 7 / 20);  // students active at one time
  const QDateTime origin(firstDate, QTime(0, 0));
  int lines = 0;
  double grandTotal = 0;
  for (int i = 0; i < plan.receipts; ++i) {
    if (i % kChunk == 0 && !w.begin()) return false;
    const QDateTime when = origin.addSecs(moments.at(i));
    const int existing = plan.students / 10;
    // The newest student grows linearly with the moment from existing to the last one; the payer
    // is drawn from the window of students just before it.
    const int newest = std::min(
        plan.students - 1,
        existing + int(double(moments.at(i)) / (86400.0 * days) * (plan.students - existing)));
    const int student = rng.between(std::max(0, newest - window), newest);
    // "SJ", the receipt's yyMMdd and the running count padded to seven digits.
    const QString number = QStringLiteral("SJ%1%2")
                               .arg(when.date().toString("yyMMdd"))
                               .arg(i + 1, 7, 10, QLatin1Char('0'));

    // One to five different items; now and then a fee or a discount.
    const int count = rng.between(1, 5);
    QVector<int> picked;
    while (picked.size() < count) {
      // Regular items come from index 2 on; the first slot is the fee 5% of the time and the last
      // slot of a multi-line receipt the discount 3% of the time; a repeated index is drawn again.
      int p = 2 + rng.below(int(products.size()) - 2);
      if (picked.isEmpty() && rng.chance(0.05)) p = 0;
      if (picked.size() == count - 1 && count > 1 && rng.chance(0.03)) p = 1;
      if (!picked.contains(p)) picked << p;
    }
    struct Line {
      const Product* product;
      qint64 priceCents;
      double num;
      QString amount;
    };
    QVector<Line> receiptLines;
    qint64 totalCents = 0;
    for (int p : picked) {
      const Product& product = products.at(p);
      double num = 1;
      if (product.unit == QStringLiteral("课时")) {
        static const QVector<double> hours = {10, 12, 16, 20, 24, 30, 40, 48, 1.5, 2};
        num = rng.pick(hours);
      } else if (product.unit == QStringLiteral("月")) {
        static const QVector<double> months = {1, 1, 2, 3, 6};
        num = rng.pick(months);
      } else if (product.unit == QStringLiteral("套")) {
        num = rng.chance(0.8) ? 1 : 2;
      }
      qint64 price = product.priceCents;
      // A discount of 50 to 300 yuan in steps of 50.
      if (p == 1) price = -qint64(rng.between(1, 6)) * 5000;  // the discount the clerk types
      const QString amount = FormatMoney(num * double(price) / 100.0);
      // Cents taken from the formatted text, so the total equals the sum of the stored line
      // amounts.
      const qint64 cents = qint64(std::llround(ParseMoney(amount).value_or(0) * 100.0));
      // A skipped discount leaves the receipt with one line fewer than count.
      if (p == 1 && totalCents + cents <= 0) continue;  // a discount never empties a receipt
      totalCents += cents;
      receiptLines << Line{&product, price, num, amount};
    }
    const double total = double(totalCents) / 100.0;
    const QString totalText = FormatMoney(total);
    const QString remark = rng.chance(0.1) ? remarks.at(rng.below(int(remarks.size()))) : QString();
    const QVariantList header{number,
                              when.toString("yyyy-MM-dd hh:mm:ss"),
                              students.at(student).cardNo,
                              payTypes.at(rng.weighted(payWeights)),
                              accountants.at(rng.below(int(accountants.size()))),
                              rechecks.at(rng.below(int(rechecks.size()))),
                              cashiers.at(rng.below(int(cashiers.size()))),
                              ParseMoney(totalText).value_or(0),
                              GetMoneyBig(total),
                              remark};
    if (!w.checkRun(main, main.run(header))) return false;
    int index = 0;
    for (const Line& l : receiptLines) {
      QVariantList row{++index,
                       number,
                       l.product->name,
                       l.product->unit,
                       double(l.priceCents) / 100.0,
                       l.num,
                       ParseMoney(l.amount).value_or(0),
                       rng.chance(0.05) ? remarks.at(rng.below(int(remarks.size()))) : QString()};
      // The nine digit columns take positions 10 down to 1 from GetMoneyDigit, leaving out
      // position 3.
      for (int digit : {10, 9, 8, 7, 6, 5, 4, 2, 1}) row << GetMoneyDigit(l.amount, digit);
      if (!w.checkRun(detail, detail.run(row))) return false;
    }
    lines += index;
    grandTotal += total;
    if (i == 0) r.firstReceipt = when;
    r.lastReceipt = when;
    if ((i + 1) % kChunk == 0 || i + 1 == plan.receipts) {
      if (!w.commit()) return false;
      // 50000 is a multiple of kChunk, so the progress message always falls on a commit.
      if ((i + 1) % 50000 == 0) say(QStringLiteral("receipts %1").arg(i + 1));
    }
  }
  r.receipts = plan.receipts;
  r.lines = lines;
  r.totalMoney = grandTotal;

  // The next number the entry window offers continues the running part.
  const QString ini = AppPaths::configIniPath();
  // The running number after the last receipt, padded to seven digits, e.g. 200000 receipts give
  // "0200001".
  const QString next = QStringLiteral("%1").arg(plan.receipts + 1, 7, 10, QLatin1Char('0'));
  if (!SettingsFile::WriteIniString("Main", "ReceiptNOPreCustom", "SJ", ini) ||
      !SettingsFile::WriteIniString("Main", "ReceiptNOPreDate", "-1", ini) ||
      !SettingsFile::WriteIniString("Main", "ReceiptNOBeginNum", next, ini)) {
    *error = QStringLiteral("cannot write %1").arg(ini);
    return false;
  }
  r.nextReceiptNo = next;

  // The receipt templates that come with the program.
  say("templates");
  if (!InstallShippedTemplates(AppPaths::templateDir())) {
    *error = QStringLiteral("cannot install the templates into %1").arg(AppPaths::templateDir());
    return false;
  }

  // Back to the program's durability, and everything in the one file.
  say("checkpoint");
  // Full sync again, then a truncating checkpoint so the log's contents end up in the database
  // file.
  if (!w.exec("PRAGMA synchronous=FULL") || !w.exec("PRAGMA wal_checkpoint(TRUNCATE)"))
    return false;
  // The result is written only on success.
  if (result) *result = r;
  return true;
}

}  // namespace BenchData
