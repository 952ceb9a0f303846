// A CSV bill as a source of the reader child: its rows of cells, kept as
// they stream in; the window maps them, so a new mapping needs no new read.
#include "billtext.h"
#include "error.h"
#include "importsource.h"

namespace store {

namespace {

// The names passed to the reader. A delimiter missing from this table makes readerOptions throw.
const std::pair<QChar, const char *> kDelimiterNames[] = {{u',', "comma"}, {u'\t', "tab"}, {u';', "semicolon"}};

// Every malformed frame from the reader ends the read with this same message.
[[noreturn]] void invalid() { throw Error(QStringLiteral("读取程序的输出无效（账单的行不对）")); }

QString text(const ReaderField &field)
{
    // A null field is treated like any other malformed frame.
    if (!field)
        invalid();
    return QString::fromUtf8(*field);
}

class BillSource : public ImportSource {
public:
    explicit BillSource(const BillReading &reading) : reading_(reading) {}

    QString readerMode() const override { return QStringLiteral("bill"); }
    QStringList readerOptions() const override
    {
        QString delimiter;
        for (const auto &[character, name] : kDelimiterNames)
            if (character == reading_.delimiter)
                delimiter = QLatin1String(name);
        // A null delimiter gives an empty name; any other character missing from the table is an
        // error.
        if (!reading_.delimiter.isNull() && delimiter.isEmpty())
            throw Error(QStringLiteral("不支持的分隔符 %1").arg(reading_.delimiter));
        return {reading_.encoding, delimiter};
    }
    QString refusal(const QString &path) const override { return QStringLiteral("账单 %1 无法读取").arg(path); }

    void take(const ReaderFrame &frame) override
    {
        // The 'm' frame gives the bill's encoding and delimiter. It must come exactly once, before
        // any row frame.
        if (frame.tag == 'm') {
            if (frame.fields.size() != 2 || read_)
                invalid();
            bill.encoding = text(frame.fields[0]);
            const QString delimiter = text(frame.fields[1]);
            if (delimiter.size() != 1 || !billDelimiters().contains(delimiter[0]))
                invalid();
            bill.delimiter = delimiter[0];
            read_ = true;
            return;
        }
        bool numeric = false;
        // The first field is the row's line number; a frame with no fields fails as non-numeric.
        const int line = frame.fields.isEmpty() ? 0 : text(frame.fields[0]).toInt(&numeric);
        // A row needs at least one cell after its line number.
        if (!read_ || !numeric || line < 1 || frame.fields.size() < 2)
            invalid();
        bill.rows.startRow();
        for (qsizetype i = 1; i < frame.fields.size(); ++i) {
            if (!frame.fields[i])
                invalid();
            bill.rows.addCell(QString::fromUtf8(*frame.fields[i]));
        }
        // Keeps lines parallel to bill.rows, one entry per row.
        bill.lines << line;
    }

    BillText bill;

private:
    BillReading reading_;
    bool read_ = false;
};

} // namespace

BillText readBill(const QString &path, const BillReading &reading)
{
    // A keepGoing that never asks to stop.
    return readBill(path, reading, [](qint64) { return true; });
}

BillText readBill(const QString &path, const BillReading &reading, const KeepGoing &keepGoing,
                  const ReaderLimits &limits)
{
    BillSource source(reading);
    readSource(source, path, keepGoing, limits);
    // A read that finishes without rows is an error, not an empty bill.
    if (source.bill.rows.isEmpty())
        throw Error(QStringLiteral("%1：读取程序没有给出任何行").arg(source.refusal(path)));
    // Releases the spare capacity left over from streaming before the bill is handed out.
    source.bill.rows.squeeze();
    return std::move(source.bill);
}

} // namespace store
