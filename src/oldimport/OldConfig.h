#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The old version's Config.ini (GB18030) carried into our settings file: the
// receipt-number settings, the template chosen, what the windows remember,
// and keys we do not know, as they are. The connection sections of the old
// database kinds come over without their passwords (kept there in a weak
// form); settings of this program the old one never had are not touched.
namespace OldConfig {

struct Carried {
  QStringList taken;  // "Main/ReceiptNOPreCustom = 收" …
  QStringList left;   // what was left out, and why
};

// Carries `path` over. nullopt, with `why`, when the file cannot be read or
// a value cannot be written.
std::optional<Carried> CarryOver(const QString& path, QString* why);

}  // namespace OldConfig
