/*
 * Reads and writes student records: list rows come from the view vb_Student, while inserts,
 * updates and deletes go to tb_Student through positional parameters. The anonymous values helper
 * turns a Student into eleven parameters in kInsertColumns order, so InsertStudent, StudentLoader
 * and UpdateStudent all bind the same sequence. UpdateStudent appends the ID as a twelfth
 * parameter for its where clause. IDs arrive as text and are trimmed and converted to integers
 * before binding.
 */
#include "StudentStore.h"

#include "Database.h"

namespace StudentStore {

namespace {
// The four reference IDs are bound as integers, and QString::toLongLong gives 0 for empty or
// non-numeric text. This order must match both kInsertColumns and the set list in UpdateStudent.
QVariantList values(const Student& s) {
  return {s.schoolId.toLongLong(),
          s.majorId.toLongLong(),
          s.teacherId.toLongLong(),
          s.studyTimeId.toLongLong(),
          s.sex,
          s.cardNo,
          s.name,
          s.phone,
          s.qq,
          s.idCard,
          s.addr};
}
}  // namespace

QVector<QStringList> StudentRows() {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select aID, SchoolName, MajorName, TeacherName, "
                                        "StudyTimeName, StudentCardNo, StudentName, Sex, Phone, "
                                        "QQ, IDcard, Addr from vb_Student"));
  QVector<QStringList> rows;
  // n counts from 1 and becomes the running-number cell, so each row has 1 + 12 = 13 cells, one
  // for each grid column.
  for (int n = 1; !ds.Eof(); ds.Next(), ++n) {
    QStringList row{QString::number(n)};
    for (int c = 0; c < 12; ++c) row << ds.AsString(c);
    rows.push_back(row);
  }
  return rows;
}

bool StudentCardNoExists(const QString& cardNo) {
  DataSet ds;
  Database::GetQuery(ds,
                     QStringLiteral("select ID from tb_Student "
                                    "where lower(trim(StudentCardNo)) = lower(trim(?))"),
                     {cardNo});
  // False both when the query did not run and when no row matched.
  return ds.Active() && !ds.Eof();
}

// The columns `values` fills, in its order.
const QStringList kInsertColumns{"SchoolID", "MajorID",       "TeacherID",   "StudyTimeID",
                                 "Sex",      "StudentCardNo", "StudentName", "Phone",
                                 "QQ",       "IDcard",        "Addr"};

bool InsertStudent(const Student& s) {
  return Database::InsertSql(
      QStringLiteral("insert into tb_Student (%1) values (?,?,?,?,?,?,?,?,?,?,?)")
          .arg(kInsertColumns.join(QStringLiteral(", "))),
      values(s));
}

StudentLoader::StudentLoader() : insert_(QStringLiteral("tb_Student"), kInsertColumns) {}

bool StudentLoader::Add(const Student& s) {
  return insert_.Add(values(s));
}

bool UpdateStudent(const QString& id, const Student& s) {
  QVariantList v = values(s);
  v << id.trimmed().toLongLong();
  return Database::UpdateSql(
      QStringLiteral("update tb_Student set SchoolID=?, MajorID=?, TeacherID=?, StudyTimeID=?, "
                     "Sex=?, StudentCardNo=?, StudentName=?, Phone=?, QQ=?, IDcard=?, Addr=? "
                     "where ID=?"),
      v);
}

bool DeleteStudent(const QString& id) {
  return Database::DeleteSql(QStringLiteral("delete from tb_Student where ID=?"),
                             {id.trimmed().toLongLong()});
}

QString Quoted(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace StudentStore
