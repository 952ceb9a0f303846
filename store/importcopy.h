#pragma once
#include "readerchild.h"

#include <functional>

namespace store {

class BulkAppend;
class Connection;
class Query;

// Fills a bulk append on ledger through fill (false: cancelled, Cancelled is
// thrown) and commits: all or none. When a total would leave the range, fills
// it once more with the ledger's checks on every record, so that the refusal
// names the record fill was adding. Gives the number of records appended.
qint64 appendAllOrNothing(Connection &ledger, const std::function<bool(BulkAppend &)> &fill);

// Appends every record of older (an open result of table shouzhi, all of
// it read first) to the ledger on connection in one transaction: all or
// none. A refusal, of a value or of a total that would leave the range,
// names the record and says that nothing was imported. Gives the number of
// records copied.
qint64 copyOlderRecords(Query &older, Connection &ledger, const KeepGoing &keepGoing);

} // namespace store
