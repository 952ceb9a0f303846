#pragma once
#include "foreignfile.h"
#include "readerchild.h"

#include <QString>

namespace store {

class Connection;

// Opens the older file on connection so that "select * from shouzhi" lists
// its records: the reader child reads it (an older Qelvo ledger read-only
// with the database password, a Jet database through libmdb) and its
// records stream into a database in memory. Nothing is ever written to the
// older file. Throws store::Error naming the file and the cause.
void openOlderLedger(Connection &connection, const QString &path, const KeepGoing &keepGoing,
                     const ReaderLimits &limits = readerLimits());

} // namespace store
