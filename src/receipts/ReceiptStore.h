#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "DataSet.h"
#include "Database.h"

// Storing, listing, loading and deleting receipts, and the look-ups of the
// receipt entry window. Plain functions over the database access unit; the
// window collects the values and shows the messages.
namespace ReceiptStore {

// Header of a receipt as stored in tb_ReceiptMain.
struct ReceiptMain {
  QString receiptNo;
  QString receiptDate;  // "yyyy-MM-dd hh:mm:ss"
  QString cardNo;
  QString payType;
  QString accountant;
  QString recheck;
  QString cashier;
  QString totalMoney;  // two-decimal text
  QString totalMoneyBig;
  QString remark;
};

// One item row of the entry grid, as typed (columns 1 to 6).
struct GridLine {
  QString product, unit, num, price, subTotal, remark;
};

// One line ready for tb_ReceiptDetail.
struct ReceiptDetail {
  int index = 0;
  QString product, unit, remark;
  double price = 0, num = 0, subTotal = 0;
  QString subTotalText;  // two-decimal text the digit columns come from
  QStringList money;     // Money9 .. Money1
};

// The display ranges of the receipts list, in the order of the range box.
QStringList ListFilters();
// [from, to] of a display range at `now`; nullopt for "全部单据" (no limit).
// A range text the list does not know also lists everything.
std::optional<std::pair<QString, QString>> ListRange(const QString& filter, const QDateTime& now);

// The lines to store, in grid order: rows whose amount is empty or 0 are
// left out, the others are numbered 1, 2, 3 ... Answers the message for the
// first row that cannot be stored (quantity or price not a number, amount
// beyond the digit columns); `rows[i]` is grid row i + 1.
std::optional<QString> CollectLines(const QVector<GridLine>& rows, QVector<ReceiptDetail>* lines);

// Why a receipt cannot be stored as it is, or nothing. A stored receipt has
// lines, its total is the sum of its lines' amounts, each line's digit columns
// show its amount, and every text is whole (no half characters).
std::optional<QString> CheckReceipt(const ReceiptMain& main, const QVector<ReceiptDetail>& lines);
// The digit columns (Money9 .. Money1) of a line amount.
QStringList MoneyDigits(const QString& amountText);

// The header / the lines of a receipt (the lines in as few statements as can
// be); false when a statement fails. Used by StoreReceipt inside its
// transaction, where on the server they go out with the next statement.
bool InsertReceiptMain(const ReceiptMain& main);
bool InsertReceiptDetail(const QString& receiptNo, const QVector<ReceiptDetail>& lines);

// Receipts stored as they are, one after another, inside the caller's
// transaction (the import of an old file brings hundreds of thousands): the
// headers and the lines each through one statement for all of them, stored
// as InsertReceiptMain and InsertReceiptDetail store them. Nothing is checked
// here. A line finds its header when it is stored: finish the headers first.
class HeaderLoader {
 public:
  HeaderLoader();
  bool Add(const ReceiptMain& main);
  bool Finish() { return insert_.Finish(); }

 private:
  Database::BulkInsert insert_;
};
class LineLoader {
 public:
  LineLoader();
  bool Add(const QString& receiptNo, const ReceiptDetail& line);
  bool Finish() { return insert_.Finish(); }

 private:
  Database::BulkInsert insert_;
};

// Writes header and lines in one transaction. With `replaceNo` set (an edit,
// which only an administrator may make), the receipt stored under that number
// is deleted in the same transaction. False (nothing changed) when any
// statement fails, when CheckReceipt refuses the receipt (its message is
// shown), or when the user may not edit.
bool StoreReceipt(const ReceiptMain& main, const QVector<ReceiptDetail>& lines,
                  const QString& replaceNo = QString());
// Stores a new receipt. When another desk has stored `main->receiptNo` in the
// meantime (each desk composes numbers from its own settings), the receipt goes
// under the next free number instead, the running part of the settings moved
// on as by NextFreeReceiptNO, and `main->receiptNo` is set to the number used.
// That race shows no message. False (nothing stored) when a statement fails,
// CheckReceipt refuses the receipt (its message is shown) or no free number
// turns up within a few tries.
bool AddReceipt(ReceiptMain* main, const QVector<ReceiptDetail>& lines);
// How often AddReceipt tries another number. Desks that share a series all
// go for the same next free number, and only one of them gets it each time:
// five such desks storing at once lost twenty tries in a row now and then.
inline constexpr int kAddReceiptTries = 100;
// True when the stored receipt is voided (it cannot be edited then).
bool IsVoided(const QString& receiptNo);
// Deletes header and lines of one receipt in one transaction; a copy goes to
// the recycle bin and a row to the operation log in the same transaction.
// Only an administrator deletes: false, nothing changed, for anyone else.
bool DeleteReceipt(const QString& receiptNo);
// Deletes several receipts in one transaction (all or none), each kept as above.
bool DeleteReceipts(const QStringList& receiptNos);

// The number for a new receipt: the composed number, with the running part
// advanced while that number is already stored.
QString NextFreeReceiptNO();

// Rows of the receipts list for a display range (12 columns, newest first),
// from one query. The last column tells a voided receipt ("作废：" and the
// reason) and how often a receipt was printed.
QVector<QStringList> ReceiptList(const QString& filter, const QDateTime& now);

// The receipts list read a piece at a time, so that a long list shows its
// first screen at once: from one open query on the file; on the server one
// statement a piece (each starting below the last receipt read), since a
// server's result comes whole.
class ReceiptListReader {
 public:
  ReceiptListReader(const QString& filter, const QDateTime& now);
  // The next rows, at most `maxRows`, numbered on from the last piece.
  QVector<QStringList> Read(int maxRows);
  bool AtEnd() const { return paged_ ? end_ : ds_.Eof(); }

 private:
  DataSet ds_;
  int next_ = 1;
  bool paged_ = false;
  bool end_ = false;
  QString filter_;
  QDateTime now_;
  qlonglong lastId_ = -1;  // the ID of the last row read (paged)
};

// The state column of the list.
QString ListState(bool voided, const QString& reason, int printCount);

// How many rows the list of a display range holds, from the counts the
// database keeps (a sum over a few rows, on both kinds and any size).
int ReceiptListCount(const QString& filter, const QDateTime& now);
// The list row of one stored receipt (numbered 1), or nothing when the
// receipt lies outside the display range.
std::optional<QStringList> ReceiptListRow(const QString& receiptNo, const QString& filter,
                                          const QDateTime& now);

// Lines of a stored receipt for the item grid: item, unit, quantity (as
// stored), price (every decimal stored, at least two), amount (two-decimal
// text), remark (in the order they were stored). `ok` tells a failed read
// (server gone) from a receipt without lines.
QVector<QStringList> ReceiptLines(const QString& receiptNo, bool* ok = nullptr);
// The header of a stored receipt as stored (the total as a two-decimal text,
// the date as yyyy-MM-dd hh:mm:ss); nullopt when there is none. `ok` tells a
// failed read from a receipt that is not stored.
std::optional<ReceiptMain> ReadHeader(const QString& receiptNo, bool* ok = nullptr);

// What a template prints of a stored receipt: its header joined with its
// student's row (vb_Student), and its lines in the order stored. False when
// the statement fails.
bool OpenPrintMain(DataSet& ds, const QString& receiptNo);
bool OpenPrintLines(DataSet& ds, const QString& receiptNo);
// True when a receipt is stored under exactly that number.
bool IsStored(const QString& receiptNo);

// A student of vb_Student found by exact student number, else by exact name.
struct Student {
  QString cardNo, name, school, major, teacher, studyTime, phone, qq, addr;
};
std::optional<Student> FindStudent(const QString& text);
// Most students one look-up offers to choose from.
inline constexpr int kStudentPickLimit = 50;
// The students a typed text names: the one whose number it is; else those of
// exactly that name; else those whose number, name or phone starts with it
// (ordered by number). At most `limit`.
QVector<Student> FindStudents(const QString& text, int limit = kStudentPickLimit);

// Most rows one picker search brings.
inline constexpr int kPickerLimit = 200;
// The receipt list: rows shown at once (a few screens), then rows read per
// step as the list is scrolled (each step short enough not to be felt).
inline constexpr int kFirstListRows = 200;
inline constexpr int kListStepRows = 5000;
// Course items whose code or name contains `text` ("%" acts as a wildcard),
// newest first: code, name, unit, price (every decimal it has, at least two), remark.
QVector<QStringList> SearchProduct(const QString& text, int limit = kPickerLimit);

QStringList GetProductUnitList();
QStringList GetRemarkList();

}  // namespace ReceiptStore
