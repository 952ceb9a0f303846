#pragma once
#include "connection.h"

#include <QString>
#include <memory>

namespace store {

// Appends many ledger records in one transaction: all of them or none.
// Used by the history import; the summary tables stay exact.
class BulkAppend {
public:
    // When the range of the totals is checked: once for all at commit (fast),
    // or by the ledger's own checks on every record, which name the record
    // that carries a total out of range.
    enum class Checks { AtCommit, PerRecord };
    // Begins the transaction on connection (which must have none open).
    explicit BulkAppend(Connection &connection, Checks checks = Checks::AtCommit);
    // Rolls back everything added unless commit() ran.
    ~BulkAppend();
    BulkAppend(const BulkAppend &) = delete;
    BulkAppend &operator=(const BulkAppend &) = delete;

    // One record from the texts of its columns, converted as an append
    // converts them (the date to the ledger's ISO text, the amount to exact
    // money, an empty amount to none). Throws store::Error naming the refused
    // text; the record is then not added and the transaction stays open.
    void add(const QString &date, const QString &direction, const QString &category,
             const QString &amount, const QString &remark);
    qint64 count() const { return count_; }

    // Brings the summaries up to date and commits; throws, leaving nothing
    // written, when a total would leave the range money can hold.
    void commit();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    qint64 count_ = 0;
};

} // namespace store
