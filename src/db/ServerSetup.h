#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

// A school's server with two roles: the owner, who creates and upgrades the
// tables, and the desks' role, which every Config.ini names and which may
// only read and write rows: select, insert, update and delete on the tables,
// on the operation log insert and select only, on the recycle bin insert and
// select (restoring and emptying it are the owner's).
namespace ServerSetup {

// On `db`, open as the owner: the tables current, the desks' role there
// (created when missing, which needs `deskPassword`; its password set when
// one is given) and its rights as above, tables added by a later upgrade
// included. False with `error` set when anything fails; the rights and the
// role are then as they were.
bool Prepare(QSqlDatabase& db, const QString& deskRole, const QString& deskPassword,
             QString* error);

// --setup-server OWNER: connects as OWNER to the database of the section
// [pgsql] and prepares it for the role UserID of that section. Reads the
// owner's password and then the desks' password, a line each, from `in`
// (an empty line: none; libpq then looks in ~/.pgpass). Neither is written
// anywhere. 0 done, 1 failed, 2 wrong arguments.
int Run(const QString& owner, QTextStream& in, QTextStream& out, QTextStream& err);

}  // namespace ServerSetup
