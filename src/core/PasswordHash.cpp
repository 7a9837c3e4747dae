/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string format, starting the library
 * once on first use; if that start fails, hashing gives an empty text and checking gives false.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace {
bool ready() {
  // The static keeps the result of the first sodium_init call, so later calls skip it.
  static const bool ok = sodium_init() >= 0;
  return ok;
}
}  // namespace

QString HashPassword(const QString& plain) {
  if (!ready()) return QString();
  const QByteArray pw = plain.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return QString();
  // The hash string is ASCII and ends at its NUL, which fromLatin1 reads up to.
  return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& plain, const QString& stored) {
  if (stored.isEmpty()) return plain.isEmpty();  // a user without password
  if (!ready()) return false;
  const QByteArray pw = plain.toUtf8();
  const QByteArray hash = stored.toLatin1();
  return crypto_pwhash_str_verify(hash.constData(), pw.constData(), pw.size()) == 0;
}
