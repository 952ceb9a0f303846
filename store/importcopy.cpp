// Copying an older ledger's records into the ledger, all or none.
#include "importcopy.h"
#include "bulk.h"
#include "connection.h"
#include "error.h"
#include "money.h"
#include "query.h"

namespace store {

namespace {

const QString kFieldNames[] = {QStringLiteral("日期"), QStringLiteral("方向"), QStringLiteral("项目"),
                               QStringLiteral("金额"), QStringLiteral("备注")};

QString refusedRecord(qint64 number, const QString &why)
{
    // The ledger's own check says "not saved" and which step refused; here
    // the whole import is what was refused.
    const QString cause = why.contains(totalOutOfRangeText()) ? totalOutOfRangeText() : why;
    return QStringLiteral("第 %1 条历史记录不能导入，没有导入任何记录：%2").arg(number).arg(cause);
}

// One pass over older into bulk; false when cancelled.
bool copyInto(BulkAppend &bulk, Query &older, const KeepGoing &keepGoing)
{
    std::vector<int> columns;
    for (const QString &name : kFieldNames)
        columns.push_back(older.fieldIndex(name));
    // One statement reads the file as it was when the copy began: a ledger
    // that imports its own file doubles once.
    qint64 count = 0;
    const bool complete = older.readForward(columns, [&](const QStringList &texts) {
        try {
            bulk.add(texts[0], texts[1], texts[2], texts[3], texts[4]);
        } catch (const Error &refused) {
            throw Error(refusedRecord(count + 1, refused.text()));
        }
        return ++count % 1000 != 0 || keepGoing(count);
    });
    return complete && keepGoing(count);
}

} // namespace

qint64 appendAllOrNothing(Connection &ledger, const std::function<bool(BulkAppend &)> &fill)
{
    {
        BulkAppend bulk(ledger);
        if (!fill(bulk))
            throw Cancelled();
        try {
            bulk.commit();
            return bulk.count();
        } catch (const Error &error) {
            if (!error.text().startsWith(totalOutOfRangeText()))
                throw;
        }
    }
    // A total left the range: the ledger's checks on every record find the
    // record that carries it out, so that the refusal can name it.
    BulkAppend bulk(ledger, BulkAppend::Checks::PerRecord);
    if (!fill(bulk))
        throw Cancelled();
    bulk.commit();
    return bulk.count();
}

qint64 copyOlderRecords(Query &older, Connection &ledger, const KeepGoing &keepGoing)
{
    return appendAllOrNothing(ledger, [&](BulkAppend &bulk) { return copyInto(bulk, older, keepGoing); });
}

} // namespace store
