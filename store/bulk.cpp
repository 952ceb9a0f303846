/*
 * BulkAppend pushes many records through one prepared insert inside a single "begin immediate"
 * transaction that Impl holds. Construction opens the transaction, suspends the summary triggers
 * when the checks run at commit, and prepares the append statement. Each add converts the date and
 * amount, binds every parameter by name, steps and resets. commit recounts the summaries while
 * resuming the triggers, then commits. Destroying the object without commit rolls back everything,
 * including the trigger suspension.
 */
#include "bulk.h"
#include "dates.h"
#include "error.h"
#include "money.h"
#include "schema.h"
#include "statements.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

// The per-record summary triggers are set aside for the transaction (other
// connections never see them missing) and the appended records are counted
// into the summaries in bulk at commit.
class BulkAppend::Impl {
public:
    // Members initialise in declaration order, so the transaction is already open when the
    // constructor body suspends the triggers. That suspension is therefore undone by a rollback.
    Impl(Connection &connection, Checks checks) : connection(connection), checks(checks), transaction(connection)
    {
        if (checks == Checks::AtCommit)
            connection.executeScript(sql::kSuspendSummaryTriggers);
        const QByteArray text = sql::kAppendRecord.toUtf8();
        if (sqlite3_prepare_v2(connection.handle(), text.constData(), -1, &insert, nullptr) != SQLITE_OK)
            connection.fail(QStringLiteral("语句有误"));
    }
    // The statement is finalized here, before the transaction member is destroyed and rolls back.
    ~Impl() { sqlite3_finalize(insert); }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    void bind(const char *name, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when bind
        // returns.
        sqlite3_bind_text(insert, sqlite3_bind_parameter_index(insert, name), utf8.constData(), int(utf8.size()),
                          SQLITE_TRANSIENT);
    }

    Connection &connection;
    const Checks checks;
    Connection::Transaction transaction;
    sqlite3_stmt *insert = nullptr;
};

BulkAppend::BulkAppend(Connection &connection, Checks checks) : impl_(std::make_unique<Impl>(connection, checks)) {}

BulkAppend::~BulkAppend() = default;

void BulkAppend::add(const QString &date, const QString &direction, const QString &category,
                     const QString &amount, const QString &remark)
{
    // The date and amount are converted before anything runs, so a refused value throws without
    // inserting. The earlier binds are simply overwritten by the next add.
    const QString isoDate = toLedgerDateOrThrow(date);
    sqlite3_stmt *insert = impl_->insert;
    const int amountIndex = sqlite3_bind_parameter_index(insert, ":amount");
    if (amount.isEmpty())
        sqlite3_bind_null(insert, amountIndex);
    else
        sqlite3_bind_int64(insert, amountIndex, Money::parseOrThrow(amount).units());
    impl_->bind(":date", isoDate);
    impl_->bind(":direction", direction);
    impl_->bind(":category", category);
    impl_->bind(":remark", remark);
    const int rc = sqlite3_step(insert);
    // Reset right after the step, even on failure, so the statement can be used again by the next
    // add.
    sqlite3_reset(insert);
    if (rc != SQLITE_DONE)
        impl_->connection.fail(QStringLiteral("不能添加记录"));
    // Counts only records that were actually inserted.
    ++count_;
}

void BulkAppend::commit()
{
    if (impl_->checks == Checks::AtCommit)
        countIntoSummaries(impl_->connection, sql::kResumeSummaryTriggers);
    impl_->transaction.commit();
}

} // namespace store
