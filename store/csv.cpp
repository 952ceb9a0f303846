/*
 * writeCsv runs a query and streams its rows into a CSV file through CsvFile. CsvFile wraps a
 * QSaveFile, starts its buffer with a UTF-8 BOM, ends lines with CRLF and writes in 1 MiB chunks.
 * Before anything is written, the target is refused if it is the open ledger or one of its journal
 * files. Text columns get an apostrophe before formula-like starts and amounts stay plain; every
 * field is then quoted as needed. The progress callback can stop the export every 4096 rows, and
 * stopping discards the temporary file so the target stays unchanged.
 */
#include "csv.h"
#include "error.h"
#include "connection.h"
#include "query.h"
#include "statements.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace store {

namespace {

constexpr int kRowsPerChunk = 4096;

bool needsQuotes(const QString &text)
{
    // Texts starting with '=', '+' or '@' are quoted as well, so "=1+1" is written as "\"=1+1\"".
    static const QString formulaStarts = QStringLiteral("=+@");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return true;
    for (const QChar c : text)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

// The same file, by device and inode: a symbolic or hard link to it is it too.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    // If either path cannot be stat'ed, for example an export target that does not exist yet, the
    // two paths count as different.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Replacing the ledger or a journal of it under the open connection would lose the ledger.
void refuseLedgerFiles(const Connection &connection, const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (sameFile(path, connection.path() + QLatin1String(suffix)))
            throw Error(QStringLiteral("“%1”是正在使用的账本文件，不能用来保存导出的内容，请另选一个文件名。").arg(path));
}

class CsvFile {
public:
    explicit CsvFile(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        buffer_.reserve(kFlushAt + 4096);
        // The BOM goes first in the buffer, ahead of the header line.
        buffer_ += "\xEF\xBB\xBF";
    }

    void addLine(const QStringList &fields)
    {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                buffer_ += ',';
            buffer_ += csvField(fields[i]);
        }
        buffer_ += "\r\n";
        if (buffer_.size() >= kFlushAt)
            flush();
    }

    void commit()
    {
        flush();
        // QSaveFile::commit replaces the target only now; until then the old file stays untouched.
        if (!file_.commit())
            fail();
    }

    void cancel() { file_.cancelWriting(); }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    void flush()
    {
        if (file_.write(buffer_) != buffer_.size())
            fail();
        buffer_.clear();
    }

    [[noreturn]] void fail()
    {
        // The reason is read before cancelWriting, which could change it.
        const QString reason = file_.errorString();
        file_.cancelWriting();
        throw Error(QStringLiteral("不能写入文件“%1”：%2").arg(file_.fileName(), reason));
    }

    QSaveFile file_;
    QByteArray buffer_;
};

} // namespace

QByteArray csvField(const QString &text)
{
    if (!needsQuotes(text))
        return text.toUtf8();
    // Inner quotes are doubled: a"b becomes "a""b".
    return '"' + QString(text).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

QString spreadsheetText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // In a text column "-5" becomes "'-5", so a spreadsheet shows it as text instead of evaluating
    // it.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? u'\'' + text : text;
}

bool writeCsv(Connection &connection, const QString &statement, const QVariantMap &params,
              const std::vector<CsvColumn> &columns, const QString &path, const CsvProgress &progress)
{
    refuseLedgerFiles(connection, path);
    Query source(connection, QStringLiteral("csv"));
    source.openWith(statement, params);
    std::vector<int> fields;
    std::vector<bool> isText; // amounts stay plain numbers
    QStringList line;
    for (const CsvColumn &column : columns) {
        fields.push_back(source.fieldIndex(column.field));
        isText.push_back(!sql::isMoneyColumn(column.field));
        line << column.title;
    }
    CsvFile file(path);
    file.addLine(line);
    qint64 written = 0;
    const bool complete = source.readForward(fields, [&](QStringList texts) {
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (isText[size_t(i)])
                texts[i] = spreadsheetText(texts[i]);
        file.addLine(texts);
        // progress is called only on multiples of kRowsPerChunk, for example at 4096 and 8192
        // rows. A false answer stops the read, and without a callback the export always runs to
        // the end.
        return ++written % kRowsPerChunk != 0 || !progress || progress(written);
    });
    if (!complete) {
        // Stopping discards the temporary file, so an existing file at path is left as it was.
        file.cancel();
        return false;
    }
    file.commit();
    return true;
}

} // namespace store
