/*
 * Streams files through zstd in bounded buffers. Compress writes one frame with a content checksum
 * at the chosen level and worker count. unpack drives the decompressor for both Decompress, which
 * writes what it yields, and Verify, which only reads through so the library checks the frame and
 * its checksum. Compress and Decompress open their target with NewOnly, so an existing file is
 * never overwritten, and they remove that target on any failure.
 */
#include "CompressedFile.h"

#include <zstd.h>
#include <QDir>
#include <QFile>
#include <QThread>
#include <vector>

namespace CompressedFile {

namespace {

// The four bytes IsCompressed compares with the start of a file; a plain database copy begins with
// SQLite's own header text instead.
const char kMagic[4] = {'\x28', '\xb5', '\x2f', '\xfd'};

QString cannotRead(const QString& path) {
  return QStringLiteral("无法读取文件 ") + QDir::toNativeSeparators(path);
}
QString cannotWrite(const QString& path) {
  return QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path);
}

// Feeds the input through the decompressor; `out` gets each piece (it may be
// null, to read through only).
QString unpack(const QString& source, QFile* out) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return cannotRead(source);
  ZSTD_DCtx* ctx = ZSTD_createDCtx();
  std::vector<char> inBuf(ZSTD_DStreamInSize()), outBuf(ZSTD_DStreamOutSize());
  QString problem;
  // Starts nonzero so that an empty file, which never reaches the decompressor, still counts as
  // incomplete. The decompressor returns 0 only once a frame is fully decoded and flushed.
  size_t last = 1;  // 0 once a frame ended
  bool any = false;
  while (problem.isEmpty()) {
    const qint64 n = in.read(inBuf.data(), qint64(inBuf.size()));
    if (n < 0) problem = cannotRead(source);
    if (n <= 0) break;
    any = true;
    ZSTD_inBuffer input{inBuf.data(), size_t(n), 0};
    // Drains one input chunk: a call may fill the output buffer before it has used all the input,
    // so it repeats until the chunk is consumed.
    while (input.pos < input.size && problem.isEmpty()) {
      ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
      last = ZSTD_decompressStream(ctx, &output, &input);
      if (ZSTD_isError(last))
        problem =
            QStringLiteral("压缩文件已损坏（%1）").arg(QString::fromUtf8(ZSTD_getErrorName(last)));
      else if (out && out->write(outBuf.data(), qint64(output.pos)) != qint64(output.pos))
        problem = cannotWrite(out->fileName());
    }
  }
  ZSTD_freeDCtx(ctx);
  // A read that ends mid-frame leaves `last` nonzero although no call failed; that is reported as
  // incomplete rather than damaged.
  if (problem.isEmpty() && (!any || last != 0)) problem = QStringLiteral("压缩文件不完整");
  return problem;
}

}  // namespace

bool IsCompressed(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray(kMagic, 4);
}

QString Compress(const QString& source, const QString& target, int level,
                 const std::atomic_bool* cancel, int workers) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return cannotRead(source);
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return cannotWrite(target);
  ZSTD_CCtx* ctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, level);
  // The checksum stored in the frame is what Verify and Decompress later check.
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
  // A library built without threads ignores this.
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_nbWorkers,
                         workers > 0 ? workers : std::max(1, QThread::idealThreadCount()));
  std::vector<char> inBuf(ZSTD_CStreamInSize()), outBuf(ZSTD_CStreamOutSize());
  QString problem;
  for (bool done = false; !done && problem.isEmpty();) {
    if (cancel && cancel->load()) {
      problem = QStringLiteral("已取消");
      break;
    }
    const qint64 n = in.read(inBuf.data(), qint64(inBuf.size()));
    if (n < 0) {
      problem = cannotRead(source);
      break;
    }
    // A short read marks the last chunk. When the input size is an exact multiple of the buffer,
    // the final read returns 0 bytes and the frame is ended on empty input.
    done = n < qint64(inBuf.size());
    const ZSTD_EndDirective mode = done ? ZSTD_e_end : ZSTD_e_continue;
    ZSTD_inBuffer input{inBuf.data(), size_t(n), 0};
    for (bool finished = false; !finished && problem.isEmpty();) {
      ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
      const size_t left = ZSTD_compressStream2(ctx, &output, &input, mode);
      if (ZSTD_isError(left))
        problem = QStringLiteral("压缩失败（%1）").arg(QString::fromUtf8(ZSTD_getErrorName(left)));
      else if (out.write(outBuf.data(), qint64(output.pos)) != qint64(output.pos))
        problem = cannotWrite(target);
      // When ending, compressStream2 returns how many bytes are still to be flushed, so the loop
      // repeats until that is 0; otherwise it stops once the chunk is consumed.
      finished = done ? left == 0 : input.pos == input.size;
    }
  }
  ZSTD_freeCCtx(ctx);
  if (problem.isEmpty() && !out.flush()) problem = cannotWrite(target);
  out.close();
  // The target was created here with NewOnly, so removing it removes only this call's partial
  // output.
  if (!problem.isEmpty()) QFile::remove(target);
  return problem;
}

QString Decompress(const QString& source, const QString& target) {
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return cannotWrite(target);
  QString problem = unpack(source, &out);
  if (problem.isEmpty() && !out.flush()) problem = cannotWrite(target);
  out.close();
  if (!problem.isEmpty()) QFile::remove(target);
  return problem;
}

QString Verify(const QString& path) {
  return unpack(path, nullptr);
}

}  // namespace CompressedFile
