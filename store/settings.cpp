/*
 * Supplies the ledger key from the environment, falling back to a built-in default.
 */
#include "settings.h"

#include <QtGlobal>

namespace store {

QByteArray databasePassword()
{
    const QByteArray fromSetting = qgetenv("QLV_DB_PASSWORD");
    // A variable that is set but empty counts as unset.
    return fromSetting.isEmpty() ? QByteArrayLiteral("kfw+3917") : fromSetting;
}

} // namespace store
