#pragma once
#include "backup.h"

namespace store {

// A backup as the restore window lists it.
struct BackupEntry {
    BackupName name;
    QString path;
    qint64 records = -1; // -1 when the copy cannot be read with the key
    qint64 size = 0;
};

// Every backup of the ledger at ledgerPath, newest first; key reads the record counts.
QList<BackupEntry> listBackups(const QString &ledgerPath, const QByteArray &key);

// A backup that was not restored; text() names the cause.
class RestoreRefused : public Error {
public:
    using Error::Error;
};

// Replaces the content of the ledger open on connection by the backup's:
// the backup must open with the key, pass the engine's integrity check and
// be of a version this program knows; then the ledger is backed up
// ("restore") and the backup copied over it through the connection, in one
// transaction, so the file keeps its path and mode. A copy of an older
// version is brought up to date. Throws RestoreRefused or BackupFailed with
// the ledger unchanged.
void restoreBackup(Connection &connection, const QString &backupPath, const Progress &progress = {});

} // namespace store
