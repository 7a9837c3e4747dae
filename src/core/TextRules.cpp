/*
 * Checks that texts are valid UTF-16 without NUL, gives the message for a refused save, and reads
 * flags as booleans.
 */
#include "TextRules.h"

namespace TextRules {

bool IsWellFormed(const QString& text) {
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    // NUL ends a text for many readers (and the server refuses it).
    if (c.unicode() == 0) return false;
    // A high surrogate must be followed at once by a low one, and the pair is skipped together, so
    // a low surrogate reached alone is broken.
    if (c.isHighSurrogate()) {
      if (i + 1 >= n || !text.at(i + 1).isLowSurrogate()) return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

bool AllWellFormed(const QVariantList& values) {
  for (const QVariant& v : values)
    if (v.typeId() == QMetaType::QString && !IsWellFormed(v.toString())) return false;
  return true;
}

QString BrokenTextMessage() {
  return QStringLiteral(
      "要保存的文字中有不完整的字符（半个 Unicode 字符）或空字符，未保存任何内容。");
}

std::optional<bool> TextToBool(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  // Numbers come first: "0.0" is false and "2" is true; true/false words are compared only when
  // the text is no number.
  const double n = t.toDouble(&ok);
  if (ok) return n != 0;
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

}  // namespace TextRules
