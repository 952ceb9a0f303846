/*
 * Lists a ledger's backups and restores one over the open ledger. listBackups opens each backup
 * read-only to read its record count, giving -1 for any it cannot open or read. restoreBackup
 * first proves the backup opens with the ledger's key, passes the integrity check and is a known
 * ledger. It then backs up the current ledger, copies the backup over it through the connection,
 * and brings the result up to date.
 */
#include "restore.h"
#include "query.h"
#include "statements.h"

#include <QDir>
#include <QFileInfo>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

// Gives the first column of the first row as text, or an empty string when the result has no rows.
QString firstValue(Connection &connection, const QString &statement)
{
    Query query(connection, QStringLiteral("backup check"));
    query.openWith(statement);
    const QString value = query.eof() ? QString() : query.text(0, 0);
    query.close();
    return value;
}

// Opens the backup read-only and proves it whole and known.
void openChecked(Connection &copy, const QString &path, const QByteArray &key)
{
    try {
        copy.open(path, key, Connection::Access::ReadOnly);
    } catch (const Error &) {
        // A wrong key and a damaged file both give this one message.
        throw RestoreRefused(QStringLiteral("备份文件打不开（数据库密码不对，或者文件已损坏）"));
    }
    try {
        // Any answer other than "ok", empty included, is turned into an Error. That way this catch
        // also handles errors thrown by the query itself.
        if (firstValue(copy, sql::kIntegrityCheck) != QLatin1String("ok"))
            throw Error(QString());
    } catch (const Error &) {
        throw RestoreRefused(QStringLiteral("备份文件已损坏（完整性检查没有通过）"));
    }
    try {
        requireKnownLedger(copy);
    } catch (const Error &error) {
        // Keeps the text of the version check's refusal as the cause.
        throw RestoreRefused(error.text());
    }
}

qint64 recordsOf(const QString &path, const QByteArray &key)
{
    try {
        Connection copy(QStringLiteral("backup list"));
        copy.open(path, key, Connection::Access::ReadOnly);
        return firstValue(copy, sql::kRecordCountOfSummaries).toLongLong();
    } catch (const Error &) {
        return -1;
    }
}

} // namespace

QList<BackupEntry> listBackups(const QString &ledgerPath, const QByteArray &key)
{
    const QDir folder(backupFolderOf(ledgerPath));
    QList<BackupEntry> entries;
    for (const BackupName &name : backupsIn(folder.path())) {
        const QString path = folder.filePath(name.fileName);
        entries << BackupEntry{name, path, recordsOf(path, key), QFileInfo(path).size()};
    }
    return entries;
}

void restoreBackup(Connection &connection, const QString &backupPath, const Progress &progress)
{
    Connection copy(QStringLiteral("restored backup"));
    openChecked(copy, backupPath, connection.key());
    // The safety backup is made before anything is copied. It is deleted when the copy fails,
    // because the ledger is then unchanged.
    const QString safety = backUpLedger(connection, BackupReason::Restore, progress, false);
    if (const int rc = copyDatabase(copy.handle(), connection.handle(), progress); rc != SQLITE_OK) {
        const QString cause = causeOfFailure(connection.handle(), rc, QFileInfo(connection.path()).absolutePath());
        QFile::remove(safety);
        throw RestoreRefused(cause);
    }
    // The copy is closed before the ledger is brought up to date.
    copy.close();
    bringLedgerUpToDate(connection, progress);
    removeOldBackups(backupFolderOf(connection.path()));
}

} // namespace store
