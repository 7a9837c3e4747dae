#pragma once
#include <QString>

// Passwords are kept as Argon2id hashes (libsodium); nothing else sees them.
QString HashPassword(const QString& plain);
// True when `plain` is the password of `stored`. Letter case counts.
bool VerifyPassword(const QString& plain, const QString& stored);
