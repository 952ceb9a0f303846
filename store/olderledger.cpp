// An older ledger (Jet 4 or Qelvo) as a source of the reader child: its
// records stream into a table in memory, which the import page shows and
// copies from.
#include "olderledger.h"
#include "connection.h"
#include "error.h"
#include "importsource.h"
#include "money.h"
#include "statements.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

constexpr int kRecordFields = 5;
constexpr int kAmountField = 3;

[[noreturn]] void invalid() { throw Error(QStringLiteral("读取程序的输出无效（记录的字段不对）")); }

void bindText(sqlite3_stmt *insert, int index, const QByteArray &utf8)
{
    sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// An amount the ledger can hold is kept as exact money; anything else as its
// text, which the copy then refuses by name.
void bindAmount(sqlite3_stmt *insert, int index, QByteArrayView field)
{
    const QString text = QString::fromUtf8(field);
    if (const auto money = Money::parse(text))
        return void(sqlite3_bind_int64(insert, index, money->units()));
    bindText(insert, index, text.toUtf8());
}

class OlderLedgerSource : public ImportSource {
public:
    OlderLedgerSource(Connection &memory, OlderLedgerKind kind) : memory_(memory), kind_(kind)
    {
        const QByteArray text = sql::kInsertOlderRecord.toUtf8();
        if (sqlite3_prepare_v2(memory.handle(), text.constData(), int(text.size()), &insert_, nullptr) != SQLITE_OK)
            memory.fail(QStringLiteral("历史数据"));
    }
    ~OlderLedgerSource() override { sqlite3_finalize(insert_); }

    QString readerMode() const override
    {
        return kind_ == OlderLedgerKind::Jet ? QStringLiteral("jet") : QStringLiteral("ledger");
    }
    QString refusal(const QString &path) const override { return QStringLiteral("历史数据库 %1 无法导入").arg(path); }

    void take(const ReaderFrame &frame) override
    {
        if (frame.tag != 'r' || frame.fields.size() != kRecordFields)
            invalid();
        for (int i = 0; i < kRecordFields; ++i) {
            const ReaderField &field = frame.fields[i];
            if (!field)
                sqlite3_bind_null(insert_, i + 1);
            else if (i == kAmountField)
                bindAmount(insert_, i + 1, *field);
            else
                bindText(insert_, i + 1, QString::fromUtf8(*field).toUtf8());
        }
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc != SQLITE_DONE)
            memory_.fail(QStringLiteral("历史数据"));
    }

private:
    Connection &memory_;
    OlderLedgerKind kind_;
    sqlite3_stmt *insert_ = nullptr;
};

} // namespace

void openOlderLedger(Connection &connection, const QString &path, const KeepGoing &keepGoing,
                     const ReaderLimits &limits)
{
    connection.close();
    const OlderLedgerKind kind = olderLedgerKind(path);
    connection.openInMemory();
    try {
        Connection::Transaction transaction(connection);
        connection.executeScript(sql::kCreateOlderRecords);
        OlderLedgerSource source(connection, kind);
        readSource(source, path, keepGoing, limits);
        transaction.commit();
    } catch (...) {
        connection.close();
        throw;
    }
}

} // namespace store
