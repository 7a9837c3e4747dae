// gen-data: writes a data folder with a school's five years of receipts.
//   gen-data [--size small|medium|full|large] [--end yyyy-MM-dd] [--seed N] DIR
// DIR becomes the data folder (Data.mdb and Config.ini); it must not hold a database yet.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <cstdio>

#include "DataGenerator.h"
#include "UiHandler.h"

namespace {

// Error reports of the data layer go to the terminal instead of a window.
class ConsoleUi : public UiHandler {
 public:
  bool message(Kind, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return false;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return QString();
  }
};

int usage() {
  std::fprintf(
      stderr,
      "usage: gen-data [--size small|medium|full|large] [--end yyyy-MM-dd] [--seed N] DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Amounts are written with a decimal point whatever the terminal's locale.
  QLocale::setDefault(QLocale::c());
  ConsoleUi ui;
  UiHandler::install(&ui);
  BenchData::Options options;
  QString dir;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args.at(i);
    auto value = [&](const QString& name, QString* out) {
      if (a == name && i + 1 < args.size()) {
        *out = args.at(++i);
        return true;
      }
      if (a.startsWith(name + "=")) {
        *out = a.mid(name.size() + 1);
        return true;
      }
      return false;
    };
    QString v;
    if (value("--size", &v)) {
      if (!BenchData::ParseSize(v, &options.size)) return usage();
    } else if (value("--end", &v)) {
      options.endDate = QDate::fromString(v, "yyyy-MM-dd");
      if (!options.endDate.isValid()) return usage();
    } else if (value("--seed", &v)) {
      bool ok = false;
      options.seed = v.toULongLong(&ok);
      if (!ok) return usage();
    } else if (a.startsWith("-") || !dir.isEmpty()) {
      return usage();
    } else {
      dir = a;
    }
  }
  if (dir.isEmpty()) return usage();

  QElapsedTimer timer;
  timer.start();
  BenchData::Result r;
  QString error;
  const bool ok = BenchData::Generate(dir, options, &r, &error, [&](const QString& step) {
    std::fprintf(stderr, "%6.1f s  %s\n", timer.elapsed() / 1000.0, qPrintable(step));
  });
  UiHandler::install(nullptr);
  if (!ok) {
    std::fprintf(stderr, "gen-data: %s\n", qPrintable(error));
    return 1;
  }
  std::printf(
      "%s: %d students, %d course items, %d receipts, %d lines, total %.2f, "
      "%s .. %s, next number %s (%.1f s)\n",
      qPrintable(dir), r.students, r.products, r.receipts, r.lines, r.totalMoney,
      qPrintable(r.firstReceipt.toString("yyyy-MM-dd")),
      qPrintable(r.lastReceipt.toString("yyyy-MM-dd")), qPrintable(r.nextReceiptNo),
      timer.elapsed() / 1000.0);
  return 0;
}
