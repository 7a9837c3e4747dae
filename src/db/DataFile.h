#pragma once
#include <QSqlDatabase>
#include <QString>

// Recognising the program's own database file before anything is written to
// it. Our files carry a stamp in their header (PRAGMA application_id and
// user_version); a file without the stamp is taken as ours only when it holds
// the system's tables, and then stamped. Any other file is left as it is.
namespace DataFile {

inline constexpr int kApplicationId = 0x56534d52;  // "VSMR"
inline constexpr int kUserVersion = 1;

struct Verdict {
  enum Kind {
    Fresh,      // no file (or an empty one): a new database is made
    Ours,       // stamped by this program
    Unstamped,  // holds the system's tables but no stamp yet
    Refused,    // anything else; `problem` says why
  };
  Kind kind = Refused;
  bool readOnly = false;  // ours, but the file cannot be written
  QString problem;        // the message for the user (Refused, or the read-only note)
};

// Looks at the file at `path` without writing to it (nor beside it, unless
// SQLite needs the shared-memory file of a write-ahead log that exists).
Verdict Inspect(const QString& path);

// Writes the stamp into an open database of ours.
bool Stamp(QSqlDatabase& db, QString* error = nullptr);

// Checks a finished copy (backup, safety copy, file to restore): it opens,
// passes the integrity check and holds the system's tables. Empty when so;
// otherwise why not.
QString CheckCopy(const QString& path);

// The message for a database file that cannot be used for a reason found
// while opening it (an SQLite error text): disk full, no permission …
QString DescribeOpenError(const QString& path, const QString& error);

// Why the database file could not be opened last time (empty after success),
// and the note for the start when it was opened read-only.
QString LastProblem();
void SetLastProblem(const QString& problem);
QString ReadOnlyNote();
void SetReadOnlyNote(const QString& note);

}  // namespace DataFile
