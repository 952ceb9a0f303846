#pragma once
#include "readerchild.h"

namespace store {

class Connection;
class Query;

// Appends every record of older (an open result of table shouzhi, all of
// it read first) to the ledger on connection in one transaction: all or
// none. A refusal, of a value or of a total that would leave the range,
// names the record and says that nothing was imported. Gives the number of
// records copied.
qint64 copyOlderRecords(Query &older, Connection &ledger, const KeepGoing &keepGoing);

} // namespace store
