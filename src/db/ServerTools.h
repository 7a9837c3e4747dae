#pragma once
#include <QStringList>
#include <QTextStream>

// Command-line helpers of the program for a school with a database server.
// Each returns the process exit code: 0 done, 1 failed, 2 wrong arguments.
namespace ServerTools {

// --encrypt-password [TEXT]: prints the form of TEXT that the key `Password`
// of the settings file takes (what DecryptString turns back into TEXT). With
// no TEXT the first line read from `in` is used, so the password need not
// appear on a command line. `rest` holds the arguments after the option.
int EncryptPassword(const QStringList& rest, QTextStream& in, QTextStream& out, QTextStream& err);

// --copy-to-server: copies every row of the local database file of the data
// folder to the server database of section [pgsql], which must not hold the
// system's tables yet. All or nothing: on any failure the server keeps nothing.
int CopyToServer(QTextStream& out, QTextStream& err);

}  // namespace ServerTools
