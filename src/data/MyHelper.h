#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// Operations shared by the ten name-list tables, the DirectLogin flag and the
// login users' passwords. Table names must be tables of the system.
namespace MyHelper {
// The rows of a name list, newest first: running number, ID, Name.
QVector<QStringList> NameRows(const QString& table);
bool NameExists(const QString& table, const QString& name);
bool InsertName(const QString& table, const QString& name);
bool UpdateName(const QString& table, const QString& id, const QString& name);
bool DeleteName(const QString& table, const QString& id);
// `ID` or `Name` of every row in ascending ID (an ID list and a name list of
// one table pair by position); nullopt when the read failed (reported).
std::optional<QStringList> NameColumn(const QString& table, const QString& field);
bool GetDirectLogin();
bool SetDirectLogin(bool flag);
// Inside a Transaction: the flag is written with the commit (on a server no
// round trip of its own).
bool DeferDirectLogin(bool flag);

// Text to boolean the way the settings and the flag row read it: a number is
// true unless 0; otherwise True/False in any letter case. Anything else: nullopt.
std::optional<bool> TextToBool(const QString& text);

// Login users. Passwords never leave the data unit: only hashes are stored.
struct LoginUser {
  int id = 0;
  QString userName;
  QString realName;
  QString power;
  QString status;
};
// The active user with that name (letter case ignored) whose password matches
// (letter case counts). nullopt when there is none.
std::optional<LoginUser> CheckLogin(const QString& userName, const QString& password);
// Stores the hash of `password` for the user with that ID.
bool SetUserPassword(int userId, const QString& password);
// Adds a user with a hashed password; true when a row was inserted.
bool InsertUser(const QString& userName, const QString& realName, const QString& password,
                const QString& power, const QString& status);
}  // namespace MyHelper
