#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The login users of tb_User and who may change which account.
namespace UserStore {
inline const QString kAdminPower = QStringLiteral("管理员");
inline const QString kUserPower = QStringLiteral("普通用户");

// The super user is the account named "admin", letter case ignored.
bool IsSuperUser(const QString& userName);

// What a click on a user's row allows the logged-in user: the rights and
// status lists (together), 修改 and 删除.
struct RowRights {
  bool lists = false;
  bool update = false;
  bool remove = false;
  bool operator==(const RowRights&) const = default;
};
// `power` and `loginName` are the logged-in user's rights and user name;
// `rowUser` the user name of the clicked row.
RowRights RightsForRow(const QString& power, const QString& loginName, const QString& rowUser);

// The users oldest first: running number, ID, UserName, RealName, Power,
// Status. Passwords are never read.
QVector<QStringList> UserRows();
// The login names of the accounts that may log in.
QStringList ActiveUserNames();
bool UserNameExists(const QString& userName);
bool RealNameExists(const QString& realName);
bool AddUser(const QString& userName, const QString& realName, const QString& password,
             const QString& power, const QString& status);
// Changes a user; the password only when one is given (the rest is kept
// otherwise). Everything lands together or not at all.
bool UpdateUser(const QString& id, const QString& userName, const QString& realName,
                const std::optional<QString>& password, const QString& power,
                const QString& status);
bool DeleteUser(const QString& id);
}  // namespace UserStore
