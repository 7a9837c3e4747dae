#pragma once
#include <QString>
#include <atomic>

// Files packed with zstd: the backups. A packed file is one zstd frame with
// its content checksum; a plain file is told from it by the frame's magic
// number, so a folder may hold both kinds. Each function answers empty on
// success, else the reason; what it was writing is removed on failure.
namespace CompressedFile {

// True when the file starts with a zstd frame.
bool IsCompressed(const QString& path);

// Packs `source` into the new file `target` at `level` (1 to 19), on
// `workers` threads of zstd's own (0: one per core). Stops, with a reason, as
// soon as `cancel` is set.
QString Compress(const QString& source, const QString& target, int level,
                 const std::atomic_bool* cancel = nullptr, int workers = 0);
// Unpacks `source` into the new file `target`.
QString Decompress(const QString& source, const QString& target);
// Reads a packed file through and checks its checksum, writing nothing.
QString Verify(const QString& path);

}  // namespace CompressedFile
