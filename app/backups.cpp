/*
 * Runs the ledger backup behind a delayed progress display and turns a store::BackupFailed into a
 * message naming the step not taken.
 */
#include "backups.h"
#include "delayedprogress.h"

#include "backup.h"
#include "datamodule.h"
#include "dialogs.h"

namespace app {

QString backupProgressText() { return QStringLiteral("正在备份账本，请稍候……"); }

bool backUpBefore(store::BackupReason reason, const QString &step)
{
    try {
        // The progress display lives only for this scope, so it goes away on success and on a
        // throw.
        DelayedProgress progress(backupProgressText());
        store::backUpLedger(DataModule2->ADOConnection1, reason, progress.callback());
        return true;
    } catch (const store::BackupFailed &failure) {
        ui::showMessage(store::stepNotTakenText(failure, step));
        return false;
    }
}

} // namespace app
