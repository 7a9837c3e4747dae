#pragma once
#include <QString>
#include <optional>

#include "ReportEngine.h"

// The print settings every receipt carries (the one row of tb_PrintSetting):
// pictures, title and remarks.
namespace PrintSettingStore {

struct PrintSetting {
  QString logo;  // picture files
  QString qrCode;
  QString receiptTitle;
  QString rightRemark;
  QString bottomRemark;  // lines end in "\r\n" as stored
};

// Nothing when there is no row or the query failed (the failure is reported).
std::optional<PrintSetting> Load();
bool Save(const PrintSetting& setting);
// The settings as the "Setting" dataset of a receipt print (no row when none).
Report::Dataset AsDataset();

}  // namespace PrintSettingStore
