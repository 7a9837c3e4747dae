/*
 * Stores a row of text cells in one QString. The first unit holds the cell count, then two units
 * per cell hold its end offset as a 32-bit value (low half first), then all cell texts follow back
 * to back. A cell is located from the previous cell's end and its own, so reads never copy, while
 * setCell and resize rebuild the whole string. Builder gathers texts and ends in separate buffers;
 * take() lays them out once and leaves the builder empty.
 */
#include "PackedRow.h"

#include <QStringDecoder>
#include <algorithm>
#include <charconv>

namespace {

// Cells per row are few; texts may be long (a cell end needs 32 bits).
constexpr int kMaxCells = 0xFFFF;

}  // namespace

PackedRow::PackedRow(const QStringList& cells) {
  // Cells past kMaxCells are dropped, because the count must fit in the single leading unit.
  const int n = std::min<int>(int(cells.size()), kMaxCells);
  if (n == 0) return;
  qsizetype total = 0;
  for (int c = 0; c < n; ++c) total += cells.at(c).size();
  d_.reserve(1 + 2 * n + total);
  // For the cells "ab", "" and "xyz": count 3, ends 2, 2 and 5, each as (low, 0), then "abxyz"; 1
  // + 6 + 5 = 12 units.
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
  // An index out of range answers an empty view. Offsets count from the start of the texts, which
  // begin after the 1 + 2n header units.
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
  // Writing past the last cell first grows the row with empty cells.
  if (c >= size()) resize(c + 1);
  const int n = size();
  const qsizetype begin = c == 0 ? 0 : end(c - 1);
  const qsizetype stop = end(c);
  // delta is the change in this cell's length: every end from c on shifts by it. Setting cell 1 of
  // the row "ab", "", "xyz" to "q" gives delta 1 and ends 2, 3, 6.
  const qsizetype delta = text.size() - (stop - begin);
  // A view into the old string, read before d_ is replaced; only begin and stop index into it.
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
  // last is where the kept cells' texts end. When growing, every text is kept and the new cells
  // end at last, so they are empty. When shrinking, the texts are cut at the end of cell n-1; ends
  // 2, 2, 5 shrunk to two cells keep "ab" and ends 2, 2.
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

void PackedRow::Builder::add(QStringView text) {
  // Appends the raw UTF-16 units and records the running end, so each add makes exactly one cell,
  // an empty text included.
  texts_.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
  ends_.append(texts_.size());
}

void PackedRow::Builder::addLatin1(QLatin1StringView text) {
  for (char c : text) texts_.append(char16_t(uchar(c)));
  ends_.append(texts_.size());
}

void PackedRow::Builder::addNumber(qint64 value) {
  char digits[24];
  // to_chars writes plain decimal digits with a leading '-' for negatives; 24 bytes hold any
  // 64-bit value.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  addLatin1(QLatin1StringView(digits, end - digits));
}

void PackedRow::Builder::addUtf8(const char* data, qsizetype size) {
  // UTF-16 never needs more units than UTF-8 has bytes.
  const qsizetype at = texts_.size();
  // Grows the buffer by the byte count, decodes straight into it, then shrinks it to the units
  // actually written.
  texts_.resize(at + size);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QChar* out = reinterpret_cast<QChar*>(texts_.data() + at);
  const QChar* end = decoder.appendToBuffer(out, QByteArrayView(data, size));
  texts_.resize(at + (end - out));
  ends_.append(texts_.size());
}

PackedRow PackedRow::Builder::take() {
  PackedRow row;
  const int n = std::min<int>(int(ends_.size()), kMaxCells);
  if (n > 0) {
    const qsizetype length = n == 0 ? 0 : ends_[n - 1];
    // Allocated uninitialized at its exact size, then every unit is written: the count, the end
    // pairs, then the texts up to the last kept cell's end.
    QString d(1 + 2 * n + length, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(d.data());
    *p++ = char16_t(n);
    for (int c = 0; c < n; ++c) {
      *p++ = char16_t(ends_[c] & 0xFFFF);
      *p++ = char16_t((ends_[c] >> 16) & 0xFFFF);
    }
    std::copy_n(texts_.constData(), length, p);
    row.d_ = std::move(d);
  }
  // Cleared so the same builder can gather the next row.
  texts_.clear();
  ends_.clear();
  return row;
}
