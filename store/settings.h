#pragma once
#include <QByteArray>
#include <QString>

namespace store {

// The ledger file, looked for in the current folder.
inline constexpr auto kLedgerFileName = "qlv.dll";

// The key of every ledger file: the setting QLV_DB_PASSWORD, or the
// long-standing default when it is not set.
QByteArray databasePassword();

} // namespace store
