#pragma once
#include "billrows.h"
#include "billtext.h"
#include "readerchild.h"

namespace store {

class Connection;

// A bill read with a mapping, checked against the ledger: nothing is written.
struct BillPreview {
    int headerRow = -1;
    QStringList titles;
    QList<BillRow> rows;      // every row after the header
    BillCounts counts;
};

// The ledger's categories of each direction, in sort order.
LedgerCategories ledgerCategories(Connection &ledger);

// The header row found in the bill, or the first row when none looks like one.
int billHeaderRow(const BillText &bill);
// The mapping for the header row: the one remembered in the ledger for
// exactly these titles, else the one the titles suggest.
BillMapping billMappingFor(Connection &ledger, const QStringList &titles);

// Reads the rows after headerRow with mapping, and marks the possible
// duplicates of the ledger's records and of earlier rows.
BillPreview previewBill(Connection &ledger, const BillText &bill, int headerRow, const BillMapping &mapping);

// What an import did.
struct BillImportResult {
    qint64 imported = 0;
    qint64 duplicatesLeftOut = 0;
    qint64 skipped = 0;
    qint64 invalid = 0;
    friend bool operator==(const BillImportResult &, const BillImportResult &) = default;
};

// Appends the new rows of preview (and its possible duplicates when
// withDuplicates) in one transaction that also remembers the mapping for
// its titles: all or none. keepGoing is polled now and then; on false
// nothing is written and Cancelled is thrown.
BillImportResult importBill(Connection &ledger, const BillPreview &preview, const BillMapping &mapping,
                            bool withDuplicates, const KeepGoing &keepGoing);

// After an import its rows are in the ledger: the new ones now show as
// possible duplicates, as a fresh preview would show them, without reading
// the ledger again.
void markImported(BillPreview &preview);

} // namespace store
