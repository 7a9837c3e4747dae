#pragma once
#include <QString>
#include <optional>

#include "LoginUsers.h"

// A login as one unit: the password check, its row in the operation log
// (登录 or 登录失败) and, after a success, the "direct login" flag. On a
// server two round trips: the user's rows read together with the log's last
// row, then the log row and the flag with the commit.
namespace LoginCheck {

// The user logged in, or nullopt (the failed attempt is logged).
std::optional<LoginUsers::LoginUser> Attempt(const QString& userName, const QString& password,
                                             bool directLogin);

}  // namespace LoginCheck
