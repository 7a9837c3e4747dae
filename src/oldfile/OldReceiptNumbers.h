#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The old file's receipt numbers with their totals and the sums of their
// lines, kept in a scratch SQLite database on disk rather than in memory: an
// old file of a million receipts costs the import no more memory than one of
// a thousand. The scratch file has no name in any folder (SQLite removes it
// as it opens it), so nothing is left behind, not even after a kill.
//
// Numbers are compared exactly as stored; "in any letter case" means after
// QString::toLower, which the store's own rule never is wider than.
class OldReceiptNumbers {
 public:
  // Null, with the reason in Chinese, when SQLite cannot open the scratch
  // file.
  static std::unique_ptr<OldReceiptNumbers> Create(QString* why);
  ~OldReceiptNumbers();
  OldReceiptNumbers(const OldReceiptNumbers&) = delete;
  OldReceiptNumbers& operator=(const OldReceiptNumbers&) = delete;

  // While reading the old file, in its order. False when the scratch file
  // cannot take it (full disk); error() says why.
  bool AddHeader(const QString& number, qint64 totalCents);
  bool AddLine(const QString& number, qint64 cents);
  // Ends the reading: the findings below need it first.
  bool Finish();

  qint64 headers() const { return headers_; }
  QString error() const { return error_; }
  // The refusal an import gives when the scratch file failed, in Chinese.
  QString Failure() const { return QString("导入用的临时文件写不进去：%1").arg(error_); }

  // Headers without any line, in the order of the file.
  QStringList WithoutLines();
  // Headers whose total is not the sum of their lines, in the order of the file.
  QStringList TotalUnlikeLines();
  // Numbers held by more than one header, in any letter case, each once,
  // in the order of their first header.
  QStringList Twins();
  // Numbers of lines with no header of that exact number, sorted.
  QStringList LinesWithoutReceipt();

  // Every header's number in the order of the file; `see` answering false
  // stops the walk (and the walk answers false).
  bool ForEachNumber(const std::function<bool(const QString&)>& see);
  // Whether a header holds exactly this number.
  bool Holds(const QString& number);

  // Numbers the store already holds, handed over in any number of rounds;
  // then the headers that clash with them in any letter case, in the order
  // of the file, at most `atMost` and how many in all.
  bool AddStored(const QString& number);
  QStringList Clashes(int atMost, qint64* all);

 private:
  OldReceiptNumbers() = default;
  bool exec(const char* sql);
  sqlite3_stmt* prepare(const char* sql);
  bool step(sqlite3_stmt* st);
  QStringList texts(const char* sql, int atMost = -1);
  bool flushLines();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* addHeader_ = nullptr;
  sqlite3_stmt* addLine_ = nullptr;
  sqlite3_stmt* addStored_ = nullptr;
  sqlite3_stmt* holds_ = nullptr;
  qint64 headers_ = 0;
  QString error_;
  // Lines of one receipt follow each other in the old files: a run of them
  // is one row of the scratch file.
  QString runNumber_;
  qint64 runCents_ = 0;
  qint64 runLines_ = 0;
};
