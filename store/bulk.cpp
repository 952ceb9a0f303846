#include "bulk.h"
#include "dates.h"
#include "error.h"
#include "money.h"
#include "query.h"
#include "statements.h"

#include <optional>

namespace store {

class BulkAppend::Impl {
public:
    explicit Impl(Connection &connection) : transaction(connection), insert(connection, QStringLiteral("bulk")) {}
    Connection::Transaction transaction;
    Query insert;
};

BulkAppend::BulkAppend(Connection &connection) : impl_(std::make_unique<Impl>(connection)) {}

BulkAppend::~BulkAppend() = default;

void BulkAppend::add(const QString &date, const QString &direction, const QString &category,
                     const QString &amount, const QString &remark)
{
    const QString isoDate = toLedgerDateOrThrow(date);
    const QVariant units = amount.isEmpty() ? QVariant() : QVariant(Money::parseOrThrow(amount).units());
    impl_->insert.executeWith(sql::kAppendRecord, {{QStringLiteral("date"), isoDate},
                                                   {QStringLiteral("direction"), direction},
                                                   {QStringLiteral("category"), category},
                                                   {QStringLiteral("amount"), units},
                                                   {QStringLiteral("remark"), remark}});
    ++count_;
}

void BulkAppend::commit() { impl_->transaction.commit(); }

} // namespace store
