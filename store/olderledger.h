#pragma once
#include <QString>
#include <functional>

namespace store {

class Connection;
class Query;

// The history import's older ledger file, told apart by its content.
enum class OlderLedgerKind { Qelvo, Jet };
// Throws a readable Error when the file is neither an older Qelvo ledger
// nor a Jet 4 database.
OlderLedgerKind olderLedgerKind(const QString &path);

// Polled while a long step runs; false stops it (the step then throws Cancelled).
using KeepGoing = std::function<bool(qint64 done)>;
struct Cancelled : std::exception {};

// Limits for the Jet reader, a child process: libmdb may crash or hang on a
// damaged file, and that must end only the child.
struct JetReadLimits {
    int milliseconds = 60000;
    qint64 outputBytes = 0; // 0: in proportion to the file's size
};

// The program that reads Jet files (tools/qlv-jetread); by default beside
// the running program.
QString jetReaderProgram();
void setJetReaderProgram(const QString &program);

// Opens the older file on connection so that "select * from shouzhi" lists
// its records: an older Qelvo ledger read-only with the database password,
// a Jet database read by the reader program into a database in memory.
// Nothing is ever written to the older file.
void openOlderLedger(Connection &connection, const QString &path, const KeepGoing &keepGoing,
                     const JetReadLimits &limits = {});

// Appends every record of older (an open result of table shouzhi, all of
// it read first) to the ledger on connection in one transaction: all or
// none. A refused value names the record's number and the refused text.
// Gives the number of records copied.
qint64 copyOlderRecords(Query &older, Connection &ledger, const KeepGoing &keepGoing);

} // namespace store
