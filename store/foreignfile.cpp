#include "foreignfile.h"
#include "error.h"
#include "jetheader.h"

#include <QFile>

namespace store {

namespace {

const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");

} // namespace

OlderLedgerKind olderLedgerKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开历史数据库 %1: %2").arg(path, file.errorString()));
    const QByteArray header = file.read(jet::kHeaderSize);
    if (header.isEmpty())
        throw Error(QStringLiteral("历史数据库 %1 是空文件，不是账本文件").arg(path));
    if (jet::isJet4(header))
        return OlderLedgerKind::Jet;
    // A Qelvo ledger is encrypted from its first byte; a plain database is someone else's.
    if (header.startsWith(kSqliteHeader) || header.startsWith(QByteArrayLiteral("\0\1\0\0Standard Jet DB")))
        throw Error(QStringLiteral("%1 不是 Qelvo 账本文件，也不是 Jet 4 数据库").arg(path));
    return OlderLedgerKind::Qelvo;
}

} // namespace store
