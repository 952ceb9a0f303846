#pragma once
#include "connection.h"

#include <functional>

namespace store {

// Called now and then while the ledger is being brought up to date, so that
// a window can show that the program is at work.
using Progress = std::function<void()>;

// Brings the ledger open on connection to the present schema version in one
// transaction, summaries rebuilt from shouzhi, no record lost. Throws Error
// naming the problem, with the file unchanged, for a ledger of an unknown or
// newer version or one that lacks a table. Only the program's own ledger
// goes through here: older ledgers read for an import stay as they are.
void bringLedgerUpToDate(Connection &connection, const Progress &progress = {});

// Throws Error, as bringLedgerUpToDate would, unless the ledger is of a
// version this program knows and holds every table of it.
void requireKnownLedger(Connection &connection);
// Whether bringLedgerUpToDate would change the ledger (a known, older version).
bool upgradeNeeded(Connection &connection);

// Runs a script that counts records into the summary tables in bulk; a
// total that would leave the range of money fails with a clear text.
void countIntoSummaries(Connection &connection, const QString &script);

} // namespace store
