#include "TextLimits.h"

#include <QHash>

namespace TextLimits {

int MaxLength(const QString& objectName) {
  static const QHash<QString, int> limits = [] {
    QHash<QString, int> h;
    // Names: students, people, name-list entries, course items and units.
    for (const char* n :
         {"edtName", "edtStuName", "edtRealName", "edtSchool", "edtMajor", "edtTeacher",
          "edtStudyTime", "cbbSchool", "cbbMajor", "cbbTeacher", "cbbStudyTime", "cbPayType",
          "cbAccountant", "cbRecheck", "cbCashier", "cbUnit", "cbUserName"})
      h.insert(QLatin1String(n), 50);
    // Numbers and codes.
    for (const char* n : {"edtCardNo", "edtReceiptNO", "edtCode", "edtUserName", "edtIDcard",
                          "edtQQ", "edtPhone", "edtBeginNum"})
      h.insert(QLatin1String(n), 30);
    h.insert(QStringLiteral("edtNOPreCustom"), 20);
    h.insert(QStringLiteral("edtNOPreDate"), 20);
    h.insert(QStringLiteral("edtPrice"), 20);
    h.insert(QStringLiteral("edtPWD"), 64);
    h.insert(QStringLiteral("edtConfPWD"), 64);
    // Addresses, remarks and titles: one printed line.
    for (const char* n :
         {"edtAddr", "cbRemark", "cbRemarkMain", "edtRecepitTitle", "edtRightRemark"})
      h.insert(QLatin1String(n), 100);
    // File names of pictures.
    h.insert(QStringLiteral("edtLogo"), 260);
    h.insert(QStringLiteral("edtQRCode"), 260);
    // Receipt columns the store keeps in its indexes (the server's index
    // rows are short): the receipt store refuses longer texts.
    h.insert(QStringLiteral("ReceiptNO"), 30);
    h.insert(QStringLiteral("CardNo"), 30);
    h.insert(QStringLiteral("Product"), 100);
    h.insert(QStringLiteral("ProUnit"), 50);
    return h;
  }();
  return limits.value(objectName, kDefault);
}

}  // namespace TextLimits
