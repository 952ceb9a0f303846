#pragma once
#include <QString>

namespace store {

// The login password is kept only as an Argon2id hash.
QString hashPassword(const QString &password);
// True when typed is exactly the password behind the stored hash; a stored
// value that is empty or no hash never matches.
bool verifyPassword(const QString &storedHash, const QString &typed);

} // namespace store
