/*
 * Writes encrypted copies of a ledger into its backups folder and turns every failure into a
 * BackupFailed whose text a user can read. backUpLedger and runAfterBackup first make sure a write
 * transaction is open, then writeBackup builds the folder, clears leftover partial copies and
 * creates an empty 0600 temporary file. copyInto fills that file page by page through a second,
 * read-only connection, and the file is synced, renamed and its folder synced. runAfterBackup then
 * runs its step inside the same transaction and removes the copy again if the step throws.
 */
#include "backup.h"
#include "statements.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

// Pages copied between two calls of progress: 1 MiB at 4096 bytes a page.
constexpr int kPagesPerSlice = 256;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Disk-full and quota cases share one text; the folder is named only where the cause lies with it,
// and unknown errors carry the system's own message.
QString causeOfSystemError(int error, const QString &folder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("备份文件超过了系统允许的文件大小");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("文件夹 %1 不能写入").arg(shown(folder));
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("不能建立备份文件夹 %1（已有同名的文件）").arg(shown(folder));
    default:
        return QStringLiteral("文件夹 %1: %2").arg(shown(folder), QString::fromLocal8Bit(std::strerror(error)));
    }
}

[[noreturn]] void failWithSystemError(const QString &folder)
{
    // errno is read when this is thrown, so no call that may change errno can come between the
    // failing call and this one.
    throw BackupFailed(causeOfSystemError(errno, folder));
}

// The folder beside the ledger, readable by its owner only.
void makeFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // The mode asked for here is still narrowed by the umask.
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        failWithSystemError(folder);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        failWithSystemError(folder);
    // A file with the folder's name is reported through the ENOTDIR text.
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        failWithSystemError(folder);
    }
    ::chmod(native.constData(), 0700);
}

// An empty file of mode 0600 for the engine to fill: it keeps the mode of a
// file that is there.
void makeEmptyFile(const QString &path, const QString &folder)
{
    // O_EXCL makes creation fail if any file already has the name, so an existing file is never
    // reused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        failWithSystemError(folder);
    ::close(fd);
}

void sync(const QString &path, int flags, const QString &folder)
{
    // flags opens either the copy (O_RDONLY) or the folder (O_DIRECTORY); syncing the folder makes
    // the rename lasting.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        failWithSystemError(folder);
    const bool synced = ::fsync(fd) == 0;
    // Saved because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced) {
        errno = error;
        failWithSystemError(folder);
    }
}

// The engine refuses to copy from a connection that holds a write
// transaction, so the copy is read through a second, read-only connection
// while the ledger's own connection keeps other writers out.
void copyInto(Connection &ledger, const QString &target, const Progress &progress, const QString &folder)
{
    Connection source(QStringLiteral("backup source"));
    Connection copy(QStringLiteral("backup"));
    try {
        source.open(ledger.path(), ledger.key(), Connection::Access::ReadOnly);
    } catch (const Error &error) {
        throw BackupFailed(error.text());
    }
    try {
        // Opens the empty file that makeEmptyFile created, so the copy keeps that file's mode.
        copy.openNew(target, ledger.key());
        copy.executeScript(sql::backupTargetSettings());
    } catch (const Error &) {
        // Without an open handle the cause comes from the engine's generic text for
        // SQLITE_CANTOPEN.
        throw BackupFailed(causeOfFailure(copy.connected() ? copy.handle() : nullptr, SQLITE_CANTOPEN, folder));
    }
    if (const int rc = copyDatabase(source.handle(), copy.handle(), progress); rc != SQLITE_OK)
        throw BackupFailed(causeOfFailure(copy.handle(), rc, folder));
}

// Writes the copy under a temporary name, syncs it and gives it its name.
QString writeBackup(Connection &ledger, BackupReason reason, const Progress &progress)
{
    const QString folder = backupFolderOf(ledger.path());
    makeFolder(folder);
    // Clearing these is possible only because the caller holds the ledger's write transaction.
    removeHalfWrittenCopies(folder);
    const QDir dir(folder);
    const QString name = freshBackupName(folder, reason, QDateTime::currentDateTime());
    const QString target = dir.filePath(name);
    const QString temporary = dir.filePath(temporaryNameOf(name));
    // Created before the engine touches it, so the engine never creates the file itself.
    makeEmptyFile(temporary, folder);
    try {
        copyInto(ledger, temporary, progress, folder);
        sync(temporary, O_RDONLY, folder);
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            failWithSystemError(folder);
    } catch (...) {
        // Any failure before the rename removes the partial copy, so no backup name ever points at
        // it.
        QFile::remove(temporary);
        throw;
    }
    try {
        sync(folder, O_RDONLY | O_DIRECTORY, folder);
    } catch (...) {
        // A copy whose rename may not survive a crash is removed instead of being returned.
        QFile::remove(target);
        throw;
    }
    return target;
}

// A write transaction that waits for other writers and keeps them out while
// the copy is read, or none when the caller has one.
void beginUnlessInTransaction(Connection &ledger, std::optional<Connection::Transaction> &transaction)
{
    // A zero result means the caller already has a transaction open, and that one keeps writers
    // out.
    if (!sqlite3_get_autocommit(ledger.handle()))
        return;
    try {
        transaction.emplace(ledger);
    } catch (const Error &) {
        throw BackupFailed(causeOfFailure(ledger.handle(), sqlite3_errcode(ledger.handle()),
                                          backupFolderOf(ledger.path())));
    }
}

} // namespace

QString stepNotTakenText(const BackupFailed &failure, const QString &step)
{
    return QStringLiteral("不能备份账本：%1。为了不丢失数据，%2没有进行，账本没有改变。").arg(failure.text(), step);
}

QString causeOfFailure(sqlite3 *db, int rc, const QString &folder)
{
    // Extended codes keep their primary code in the low byte: SQLITE_IOERR_WRITE, 778, masks to
    // 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return causeOfSystemError(ENOSPC, folder);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The busy timeout is in milliseconds and is shown in whole seconds.
        return QStringLiteral("账本正被另一个程序写入，等待 %1 秒后仍未结束").arg(Connection::kBusyTimeoutMs / 1000);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        // When the engine records no system errno, the engine's own message is used below.
        if (const int error = db ? sqlite3_system_errno(db) : 0)
            return causeOfSystemError(error, folder);
        break;
    default:
        break;
    }
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return QStringLiteral("写入文件夹 %1 时出错: %2").arg(shown(folder), engine);
}

int copyDatabase(sqlite3 *from, sqlite3 *to, const Progress &progress)
{
    // A failed init leaves its error on the destination connection.
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    int rc = SQLITE_OK;
    // Each step copies up to kPagesPerSlice pages and returns SQLITE_OK while pages remain; any
    // other result, busy included, ends the loop.
    while ((rc = sqlite3_backup_step(backup, kPagesPerSlice)) == SQLITE_OK)
        if (progress)
            progress();
    const int finished = sqlite3_backup_finish(backup);
    // On SQLITE_DONE the finish's result is returned; otherwise the step's error is returned, for
    // example SQLITE_FULL.
    return rc == SQLITE_DONE ? finished : rc;
}

QString backUpLedger(Connection &connection, BackupReason reason, const Progress &progress, bool rotate)
{
    // A transaction begun here only keeps writers out while the copy is read; it is never
    // committed.
    std::optional<Connection::Transaction> transaction;
    beginUnlessInTransaction(connection, transaction);
    const QString path = writeBackup(connection, reason, progress);
    // Old backups are pruned only after the new copy is whole.
    if (rotate)
        removeOldBackups(backupFolderOf(connection.path()));
    return path;
}

void runAfterBackup(Connection &connection, BackupReason reason, const std::function<void()> &step,
                    const Progress &progress)
{
    std::optional<Connection::Transaction> transaction;
    beginUnlessInTransaction(connection, transaction);
    const QString path = writeBackup(connection, reason, progress);
    try {
        step();
        // Only a transaction begun here is committed; a caller's transaction stays the caller's.
        if (transaction)
            transaction->commit();
    } catch (...) {
        // The transaction begun here ends before its copy is removed.
        transaction.reset();
        QFile::remove(path);
        throw;
    }
    removeOldBackups(backupFolderOf(connection.path()));
}

} // namespace store
