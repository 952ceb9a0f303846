#pragma once
#include <QString>

namespace store {

// The history import's older ledger file, told apart by its first bytes
// (read here, bounded; everything else of the file only the reader child reads).
enum class OlderLedgerKind { Qelvo, Jet };
// Throws a readable Error when the file is neither an older Qelvo ledger
// nor a Jet 4 database.
OlderLedgerKind olderLedgerKind(const QString &path);

} // namespace store
