#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

// Rules every text the program stores keeps.
namespace TextRules {

// True when the text is valid UTF-16 (no half of a surrogate pair on its own)
// and holds no NUL character.
bool IsWellFormed(const QString& text);
// True when every text among `values` is well formed.
bool AllWellFormed(const QVariantList& values);
// The message for a text that is not.
QString BrokenTextMessage();
// Text to boolean the way the settings and the flag row read it: a number is
// true unless 0; otherwise True/False in any letter case. Anything else: nullopt.
std::optional<bool> TextToBool(const QString& text);

}  // namespace TextRules
