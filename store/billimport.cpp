// A bill's rows checked against the ledger, and copied into it all or none.
#include "billimport.h"
#include "bulk.h"
#include "connection.h"
#include "error.h"
#include "importcopy.h"
#include "query.h"
#include "statements.h"

namespace store {

namespace {

QStringList categoriesOf(Connection &ledger, const QString &direction)
{
    Query query(ledger, QStringLiteral("billcategories"));
    query.openWith(sql::kCategoriesBySortNumber, {{QStringLiteral("direction"), direction}});
    QStringList names;
    // Only the category column is read, in the order the query returns.
    query.readForward({query.fieldIndex(QStringLiteral("分类"))}, [&](const QStringList &texts) {
        names << texts[0];
        return true;
    });
    return names;
}

// The ledger's records on the days the bill's records fall on.
BillMatches ledgerMatches(Connection &ledger, const QList<BillRow> &rows)
{
    QDate from, to;
    for (const BillRow &row : rows) {
        // Only new rows set the day range; skipped, invalid and duplicate rows do not widen it.
        if (row.outcome != BillRow::Outcome::New)
            continue;
        if (!from.isValid() || row.date < from)
            from = row.date;
        if (!to.isValid() || row.date > to)
            to = row.date;
    }
    BillMatches matches;
    // With no new row there is nothing to match, so the ledger is not queried.
    if (!from.isValid())
        return matches;
    Query query(ledger, QStringLiteral("billmatches"));
    query.openWith(sql::kRecordsBetweenDays, {{QStringLiteral("from"), from.toString(Qt::ISODate)}, {QStringLiteral("to"), to.toString(Qt::ISODate)}});
    // Columns 0 to 3 give the day, the second argument of matches.add, the amount and the last
    // argument.
    const std::vector<int> columns{0, 1, 2, 3};
    query.readForward(columns, [&](const QStringList &texts) {
        // A record without an amount matches no row.
        if (const auto amount = Money::parse(texts[2]))
            matches.add(QDate::fromString(texts[0], Qt::ISODate), texts[1], amount->units(), texts[3]);
        return true;
    });
    return matches;
}

} // namespace

LedgerCategories ledgerCategories(Connection &ledger)
{
    return {categoriesOf(ledger, QStringLiteral("收")), categoriesOf(ledger, QStringLiteral("支"))};
}

// With no header found, row 0 is taken as the header.
int billHeaderRow(const BillText &bill) { return findBillHeader(bill.rows).value_or(0); }

BillMapping billMappingFor(Connection &ledger, const QStringList &titles)
{
    // A mapping remembered for exactly these titles wins over a guess.
    if (auto remembered = loadBillMapping(ledger, titles))
        return *remembered;
    return guessBillMapping(titles);
}

BillPreview previewBill(Connection &ledger, const BillText &bill, int headerRow, const BillMapping &mapping)
{
    BillPreview preview;
    preview.headerRow = headerRow;
    preview.titles = bill.rows.value(headerRow);
    preview.rows = interpretBillRows(bill.rows, bill.lines, headerRow, mapping, ledgerCategories(ledger));
    // Checks the rows against the ledger's records on the same days.
    markDuplicates(preview.rows, ledgerMatches(ledger, preview.rows));
    preview.counts = countOutcomes(preview.rows);
    return preview;
}

BillImportResult importBill(Connection &ledger, const BillPreview &preview, const BillMapping &mapping,
                            bool withDuplicates, const KeepGoing &keepGoing)
{
    BillImportResult result;
    result.skipped = preview.counts.skipped;
    result.invalid = preview.counts.invalid;
    // Duplicates count as left out only when they are not imported.
    result.duplicatesLeftOut = withDuplicates ? 0 : preview.counts.duplicates;
    // The count stored here is appendAllOrNothing's result.
    result.imported = appendAllOrNothing(ledger, [&](BulkAppend &bulk) {
        // The mapping is saved inside the same transaction, so it is kept only if the rows are.
        saveBillMapping(ledger, preview.titles, mapping);
        qint64 done = 0;
        for (const BillRow &row : preview.rows) {
            if (row.outcome != BillRow::Outcome::New &&
                !(withDuplicates && row.outcome == BillRow::Outcome::Duplicate))
                continue;
            try {
                bulk.add(row.date.toString(Qt::ISODate), row.direction, row.category, row.amount.toString(), row.remark);
            } catch (const Error &refused) {
                // An out-of-range total is reported by that text alone; any other refusal keeps
                // its whole text.
                const QString cause = refused.text().contains(totalOutOfRangeText()) ? totalOutOfRangeText()
                                                                                      : refused.text();
                // Names the bill line that failed and says that no record was imported.
                throw Error(QStringLiteral("账单第 %1 行不能导入，没有导入任何记录：%2").arg(row.line).arg(cause));
            }
            // keepGoing is polled every 1000 rows, and once more after the last; false gives up
            // the whole append.
            if (++done % 1000 == 0 && !keepGoing(done))
                return false;
        }
        return keepGoing(done);
    });
    return result;
}

void markImported(BillPreview &preview)
{
    for (BillRow &row : preview.rows)
        if (row.outcome == BillRow::Outcome::New)
            row.outcome = BillRow::Outcome::Duplicate;
    // The counts are recomputed, so they match the changed outcomes.
    preview.counts = countOutcomes(preview.rows);
}

} // namespace store
