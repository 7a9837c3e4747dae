#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

#include "Database.h"

// The student records of tb_Student, listed through vb_Student.
namespace StudentStore {
struct Student {
  QString schoolId;
  QString majorId;
  QString teacherId;
  QString studyTimeId;
  QString sex;  // "男" or "女"
  QString cardNo;
  QString name;
  QString phone;
  QString qq;
  QString idCard;
  QString addr;
};
// The thirteen grid columns of every student: running number, ID, school,
// course, teacher, study time, number, name, sex, phone, QQ, ID number, address.
QVector<QStringList> StudentRows();
// The columns a search looks in: number, name, phone, ID number.
inline const QVector<int> kSearchColumns{6, 7, 9, 11};
// True when a student has this number, letter case and surrounding blanks ignored.
bool StudentCardNoExists(const QString& cardNo);
bool InsertStudent(const Student& s);
// Students stored one after another inside the caller's transaction (the
// import of an old file), many to a statement, as InsertStudent stores them.
class StudentLoader {
 public:
  StudentLoader();
  bool Add(const Student& s);
  bool Finish() { return insert_.Finish(); }

 private:
  Database::BulkInsert insert_;
};
bool UpdateStudent(const QString& id, const Student& s);
bool DeleteStudent(const QString& id);
// A text value as the statements of old wrote it: in single quotes, inner quotes doubled.
QString Quoted(const QString& text);
}  // namespace StudentStore
