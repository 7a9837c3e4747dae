/*
 * Reads and writes row 1 of tb_PrintSetting; AsDataset goes through Load, so a print sees exactly
 * what was last saved.
 */
#include "PrintSettingStore.h"

#include "Database.h"

namespace PrintSettingStore {

std::optional<PrintSetting> Load() {
  DataSet ds;
  Database::GetQuery(ds, QStringLiteral("select Logo, QRCode, ReceiptTitle, RightRemark, "
                                        "BottomRemark from tb_PrintSetting where id = 1"));
  // Eof covers both an empty table and a failed query, so callers cannot tell them apart here.
  if (ds.Eof()) return std::nullopt;
  return PrintSetting{ds.AsString(0), ds.AsString(1), ds.AsString(2), ds.AsString(3),
                      ds.AsString(4)};
}

bool Save(const PrintSetting& s) {
  return Database::ExecSql(
      QStringLiteral("update tb_PrintSetting set Logo = ?, QRCode = ?, ReceiptTitle = ?, "
                     "RightRemark = ?, BottomRemark = ? where id = 1"),
      {s.logo, s.qrCode, s.receiptTitle, s.rightRemark, s.bottomRemark});
}

Report::Dataset AsDataset() {
  Report::Dataset out{QStringLiteral("Setting"),
                      {QStringLiteral("id"), QStringLiteral("Logo"), QStringLiteral("QRCode"),
                       QStringLiteral("ReceiptTitle"), QStringLiteral("RightRemark"),
                       QStringLiteral("BottomRemark")},
                      {}};
  // Without a row the dataset keeps its columns but has no rows; the values follow the column
  // order above, id first.
  if (const auto s = Load())
    out.rows.push_back({1, s->logo, s->qrCode, s->receiptTitle, s->rightRemark, s->bottomRemark});
  return out;
}

}  // namespace PrintSettingStore
