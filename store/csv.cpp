#include "csv.h"
#include "error.h"
#include "query.h"

#include <QSaveFile>

namespace store {

namespace {

constexpr int kRowsPerChunk = 4096;

bool needsQuotes(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+@");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return true;
    for (const QChar c : text)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

class CsvFile {
public:
    explicit CsvFile(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        buffer_.reserve(kFlushAt + 4096);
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
    return '"' + QString(text).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

bool writeCsv(Connection &connection, const QString &statement, const QVariantMap &params,
              const std::vector<CsvColumn> &columns, const QString &path, const CsvProgress &progress)
{
    Query source(connection, QStringLiteral("csv"));
    source.openWith(statement, params);
    std::vector<int> fields;
    QStringList line;
    for (const CsvColumn &column : columns) {
        fields.push_back(source.fieldIndex(column.field));
        line << column.title;
    }
    CsvFile file(path);
    file.addLine(line);
    qint64 written = 0;
    const bool complete = source.readForward(fields, [&](const QStringList &texts) {
        file.addLine(texts);
        return ++written % kRowsPerChunk != 0 || !progress || progress(written);
    });
    if (!complete) {
        file.cancel();
        return false;
    }
    file.commit();
    return true;
}

} // namespace store
