#pragma once
#include "backupfolder.h"

#include <QString>

namespace app {

// Backs the ledger up before an irreversible step, showing progress when the
// copy takes long. When the copy fails, tells the user why and that step
// (its name as the message says it, e.g. "导入") was not taken, and returns
// false: the caller then leaves the ledger alone.
bool backUpBefore(store::BackupReason reason, const QString &step);

// The text shown while the ledger is copied.
QString backupProgressText();

} // namespace app
