#pragma once
#include <QByteArray>
#include <QString>

namespace store {

// Writes a new encrypted ledger at path: the tables, the opening balance row
// (today, 0), the first login password, the notices 0 to 13 and a starter set
// of categories. Refuses to touch an existing file; leaves nothing behind on
// failure.
void createLedger(const QString &path, const QString &firstPassword, const QByteArray &key);

} // namespace store
