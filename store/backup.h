#pragma once
#include "backupfolder.h"
#include "connection.h"
#include "error.h"
#include "schema.h"

#include <functional>

struct sqlite3;

namespace store {

// A backup that could not be written; text() names the cause.
class BackupFailed : public Error {
public:
    using Error::Error;
};

// What the user is told when a step was not taken because its backup failed.
QString stepNotTakenText(const BackupFailed &failure, const QString &step);

// Copies the whole ledger open on connection, encrypted with its key, into a
// new backup of its backups folder (0700): first under a temporary name
// (0600), synced, then renamed and the folder synced, so that a half copy
// never carries a backup's name. While the copy is read, the connection
// holds the caller's write transaction, or else one of its own that waits
// for another program's write up to the busy timeout. Then the automatic backups beyond
// the newest kept are removed (unless rotate is false). Returns the path;
// throws BackupFailed, leaving no file behind.
QString backUpLedger(Connection &connection, BackupReason reason, const Progress &progress = {},
                     bool rotate = true);

// Backs the ledger up, then runs step, in one transaction: the step runs only
// on a whole copy, and no other program writes in between. When the step
// throws, its backup is removed again and the error passed on.
void runAfterBackup(Connection &connection, BackupReason reason, const std::function<void()> &step,
                    const Progress &progress = {});

// Copies every page of from's main database over to's with the engine's
// online backup, a slice at a time, calling progress in between; both must
// use the same page size and cipher. Returns the engine's result (SQLITE_OK
// when whole); on failure to holds the error.
int copyDatabase(sqlite3 *from, sqlite3 *to, const Progress &progress);

// The engine's failure on db (result rc) as a cause a user understands; folder
// is named when the cause is a file that cannot be written there.
QString causeOfFailure(sqlite3 *db, int rc, const QString &folder);

} // namespace store
