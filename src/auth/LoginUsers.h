#pragma once
#include <QString>
#include <optional>

// The login users and the DirectLogin flag. Passwords never leave this unit:
// only hashes are stored.
namespace LoginUsers {
bool GetDirectLogin();
bool SetDirectLogin(bool flag);
// Inside a Transaction: the flag is written with the commit (on a server no
// round trip of its own).
bool DeferDirectLogin(bool flag);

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
}  // namespace LoginUsers
