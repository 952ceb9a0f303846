#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

namespace store {

// Why a backup was taken; its name in the file name.
enum class BackupReason { Reset, Import, Upgrade, Restore, Manual };
QString reasonName(BackupReason reason);

// One backup file in the folder: qlv-YYYYMMDD-HHMMSS-<reason>[-N].dll, N
// telling apart copies taken within the same second.
struct BackupName {
    QString fileName;
    QDateTime time;
    QString reason;
    int sequence = 1;
    bool automatic() const { return reason != reasonName(BackupReason::Manual); }
};

// How many automatic backups are kept; manual ones are never removed.
inline constexpr int kAutomaticBackupsKept = 20;

// The backups folder beside the ledger file.
QString backupFolderOf(const QString &ledgerPath);
// A file name of the backups folder read as a backup name; empty fileName
// when it is none (a temporary copy, another file).
BackupName parseBackupName(const QString &fileName);
// Every backup in the folder, newest first.
QList<BackupName> backupsIn(const QString &folder);
// A name for a backup taken now that no file in the folder has yet.
QString freshBackupName(const QString &folder, BackupReason reason, const QDateTime &now);
// The name a copy is written under before it is whole.
QString temporaryNameOf(const QString &backupName);
// Removes the automatic backups beyond the newest kept.
void removeOldBackups(const QString &folder);
// Removes copies left half written by a program that ended during a backup;
// called only while the ledger is locked for a backup, so never another's.
void removeHalfWrittenCopies(const QString &folder);

} // namespace store
