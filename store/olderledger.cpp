#include "olderledger.h"
#include "bulk.h"
#include "connection.h"
#include "error.h"
#include "jetheader.h"
#include "money.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

const QByteArray kReaderHeader = QByteArrayLiteral("qlv-jetread 1");
const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
constexpr int kRecordFields = 5;
constexpr int kAmountField = 3;
constexpr int kPollMilliseconds = 50;

QString &readerProgramSetting()
{
    static QString program;
    return program;
}

[[noreturn]] void damaged(const QString &why)
{
    throw Error(QStringLiteral("历史数据库无法读取（%1），文件可能已损坏").arg(why));
}

// Runs the reader on path and gives all it printed; ends it on a time-out,
// too much output or a cancel.
QByteArray runJetReader(const QString &path, const KeepGoing &keepGoing, const JetReadLimits &limits)
{
    const qint64 cap = limits.outputBytes > 0 ? limits.outputBytes : 64 * QFileInfo(path).size() + (1 << 20);
    QProcess reader;
    reader.setStandardErrorFile(QProcess::nullDevice()); // libmdb may warn without end
    reader.start(jetReaderProgram(), {path});
    if (!reader.waitForStarted())
        throw Error(QStringLiteral("不能启动历史数据读取程序 %1: %2").arg(jetReaderProgram(), reader.errorString()));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished();
    };
    while (reader.state() != QProcess::NotRunning) {
        reader.waitForFinished(kPollMilliseconds);
        output += reader.readAllStandardOutput();
        if (output.size() > cap) {
            stop();
            damaged(QStringLiteral("读取程序的输出超过 %1 字节").arg(cap));
        }
        if (clock.elapsed() > limits.milliseconds) {
            stop();
            damaged(QStringLiteral("读取超过 %1 秒").arg(limits.milliseconds / 1000.0));
        }
        if (!keepGoing(-1)) {
            stop();
            throw Cancelled();
        }
    }
    output += reader.readAllStandardOutput();
    if (reader.exitStatus() == QProcess::CrashExit)
        damaged(QStringLiteral("读取程序异常退出"));
    return output;
}

QList<QByteArrayView> split(QByteArrayView text, char separator)
{
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            parts << text.sliced(start, i - start);
            start = i + 1;
        }
    }
    parts << text.sliced(start);
    return parts;
}

QString unescaped(QByteArrayView field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size())
            damaged(QStringLiteral("读取程序的输出无效"));
        switch (field[i]) {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        default: damaged(QStringLiteral("读取程序的输出无效"));
        }
    }
    QString result = QString::fromUtf8(text);
    return result.isNull() ? QStringLiteral("") : result;
}

// An amount the ledger can hold is kept as exact money; anything else as its
// text, which the copy then refuses by name.
void bindAmount(sqlite3_stmt *insert, int index, QByteArrayView field)
{
    if (field == QByteArrayView("\\N"))
        return void(sqlite3_bind_null(insert, index));
    const QString text = unescaped(field);
    if (const auto money = Money::parse(text))
        return void(sqlite3_bind_int64(insert, index, money->units()));
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindText(sqlite3_stmt *insert, int index, QByteArrayView field)
{
    if (field == QByteArrayView("\\N"))
        return void(sqlite3_bind_null(insert, index));
    const QByteArray utf8 = unescaped(field).toUtf8();
    sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// One statement prepared once: an import may hold a million records.
class OlderRecordInsert {
public:
    explicit OlderRecordInsert(Connection &memory) : memory_(memory)
    {
        const QByteArray text = sql::kInsertOlderRecord.toUtf8();
        if (sqlite3_prepare_v2(memory.handle(), text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            memory.fail(QStringLiteral("历史数据"));
    }
    ~OlderRecordInsert() { sqlite3_finalize(stmt_); }

    void add(const QList<QByteArrayView> &fields)
    {
        for (int i = 0; i < kRecordFields; ++i) {
            if (i == kAmountField)
                bindAmount(stmt_, i + 1, fields[i]);
            else
                bindText(stmt_, i + 1, fields[i]);
        }
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            memory_.fail(QStringLiteral("历史数据"));
    }

private:
    Connection &memory_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Checks the reader's output and loads its records into the table in memory.
void loadJetRecords(Connection &memory, const QByteArray &output)
{
    QList<QByteArrayView> lines = split(output, '\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.last().startsWith("error "))
        throw Error(QStringLiteral("历史数据库无法导入：%1").arg(QString::fromUtf8(lines.last().sliced(6))));
    if (lines.size() < 2 || lines.first() != kReaderHeader || !lines.last().startsWith("end "))
        damaged(QStringLiteral("读取程序的输出不完整"));
    bool numeric = false;
    const qint64 announced = lines.last().sliced(4).toByteArray().toLongLong(&numeric);
    if (!numeric || announced != lines.size() - 2)
        damaged(QStringLiteral("读取程序的输出不完整"));

    Connection::Transaction transaction(memory);
    memory.executeScript(sql::kCreateOlderRecords);
    OlderRecordInsert insert(memory);
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArrayView> fields = split(lines[i], '\t');
        if (fields.size() != kRecordFields)
            damaged(QStringLiteral("读取程序的输出无效"));
        insert.add(fields);
    }
    transaction.commit();
}

} // namespace

OlderLedgerKind olderLedgerKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开历史数据库 %1: %2").arg(path, file.errorString()));
    const QByteArray header = file.read(jet::kHeaderSize);
    if (header.isEmpty())
        throw Error(QStringLiteral("历史数据库 %1 是空文件，不是账本文件").arg(path));
    if (jet::isJet4(header))
        return OlderLedgerKind::Jet;
    // A Qelvo ledger is encrypted from its first byte; a plain database is someone else's.
    if (header.startsWith(kSqliteHeader) || header.startsWith(QByteArrayLiteral("\0\1\0\0Standard Jet DB")))
        throw Error(QStringLiteral("%1 不是 Qelvo 账本文件，也不是 Jet 4 数据库").arg(path));
    return OlderLedgerKind::Qelvo;
}

QString jetReaderProgram()
{
    const QString &program = readerProgramSetting();
    return program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/qlv-jetread") : program;
}

void setJetReaderProgram(const QString &program) { readerProgramSetting() = program; }

void openOlderLedger(Connection &connection, const QString &path, const KeepGoing &keepGoing,
                     const JetReadLimits &limits)
{
    connection.close();
    if (olderLedgerKind(path) == OlderLedgerKind::Qelvo) {
        connection.open(path, databasePassword(), Connection::Access::ReadOnly);
        return;
    }
    const QByteArray output = runJetReader(path, keepGoing, limits);
    connection.openInMemory();
    try {
        loadJetRecords(connection, output);
    } catch (...) {
        connection.close();
        throw;
    }
}

qint64 copyOlderRecords(Query &older, Connection &ledger, const KeepGoing &keepGoing)
{
    static const QString names[kRecordFields] = {QStringLiteral("日期"), QStringLiteral("方向"),
                                                 QStringLiteral("项目"), QStringLiteral("金额"),
                                                 QStringLiteral("备注")};
    std::vector<int> columns;
    for (const QString &name : names)
        columns.push_back(older.fieldIndex(name));
    // One statement reads the file as it was when the copy began: a ledger
    // that imports its own file doubles once.
    BulkAppend bulk(ledger);
    qint64 count = 0;
    const bool complete = older.readForward(columns, [&](const QStringList &texts) {
        try {
            bulk.add(texts[0], texts[1], texts[2], texts[3], texts[4]);
        } catch (const Error &refused) {
            throw Error(QStringLiteral("第 %1 条历史记录不能导入，没有导入任何记录：%2").arg(count + 1).arg(refused.text()));
        }
        return ++count % 1000 != 0 || keepGoing(count);
    });
    if (!complete || !keepGoing(count))
        throw Cancelled();
    bulk.commit();
    return count;
}

} // namespace store
