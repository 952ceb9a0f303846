/*
 * Hashes and checks the login password with libsodium's crypto_pwhash string form. Both calls
 * initialize the library first; the stored text carries its own salt and cost settings, so
 * checking needs only it and the typed password.
 */
#include "password.h"
#include "error.h"

#include <sodium.h>

namespace store {

namespace {
void initSodium()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("密码库无法初始化"));
}
} // namespace

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Error(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString &storedHash, const QString &typed)
{
    initSodium();
    const QByteArray hash = storedHash.toLatin1();
    // Text of STRBYTES or more cannot be a hash the library wrote, so it fails without being
    // checked.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace store
