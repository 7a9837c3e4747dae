#include "PackedRow.h"

#include <algorithm>

namespace {

// Cells per row are few; texts may be long (a cell end needs 32 bits).
constexpr int kMaxCells = 0xFFFF;

}  // namespace

PackedRow::PackedRow(const QStringList& cells) {
  const int n = std::min<int>(int(cells.size()), kMaxCells);
  if (n == 0) return;
  qsizetype total = 0;
  for (int c = 0; c < n; ++c) total += cells.at(c).size();
  d_.reserve(1 + 2 * n + total);
  d_.append(QChar(char16_t(n)));
  qsizetype end = 0;
  for (int c = 0; c < n; ++c) {
    end += cells.at(c).size();
    d_.append(QChar(char16_t(end & 0xFFFF)));
    d_.append(QChar(char16_t((end >> 16) & 0xFFFF)));
  }
  for (int c = 0; c < n; ++c) d_.append(cells.at(c));
}

qsizetype PackedRow::end(int c) const {
  return qsizetype(d_.at(1 + 2 * c).unicode()) | (qsizetype(d_.at(2 + 2 * c).unicode()) << 16);
}

QStringView PackedRow::cell(int c) const {
  const int n = size();
  if (c < 0 || c >= n) return {};
  const qsizetype begin = c == 0 ? 0 : end(c - 1);
  return QStringView(d_).mid(1 + 2 * n + begin, end(c) - begin);
}

QStringList PackedRow::toList() const {
  QStringList out;
  const int n = size();
  out.reserve(n);
  for (int c = 0; c < n; ++c) out.append(text(c));
  return out;
}

void PackedRow::setCell(int c, const QString& text) {
  if (c < 0 || c >= kMaxCells) return;
  if (c >= size()) resize(c + 1);
  const int n = size();
  const qsizetype begin = c == 0 ? 0 : end(c - 1);
  const qsizetype stop = end(c);
  const qsizetype delta = text.size() - (stop - begin);
  const QStringView texts = QStringView(d_).mid(1 + 2 * n);
  QString out;
  out.reserve(d_.size() + delta);
  out.append(d_.at(0));
  for (int k = 0; k < n; ++k) {
    const qsizetype e = end(k) + (k >= c ? delta : 0);
    out.append(QChar(char16_t(e & 0xFFFF)));
    out.append(QChar(char16_t((e >> 16) & 0xFFFF)));
  }
  out.append(texts.left(begin));
  out.append(text);
  out.append(texts.mid(stop));
  d_ = std::move(out);
}

void PackedRow::resize(int n) {
  n = std::clamp(n, 0, kMaxCells);
  const int old = size();
  if (n == old) return;
  if (n == 0) {
    d_.clear();
    return;
  }
  const qsizetype last = old == 0 ? 0 : end(std::min(n, old) - 1);
  QString out;
  out.reserve(1 + 2 * n + last);
  out.append(QChar(char16_t(n)));
  for (int k = 0; k < n; ++k) {
    const qsizetype e = k < old ? end(k) : last;
    out.append(QChar(char16_t(e & 0xFFFF)));
    out.append(QChar(char16_t((e >> 16) & 0xFFFF)));
  }
  if (old > 0) out.append(QStringView(d_).mid(1 + 2 * old, last));
  d_ = std::move(out);
}
