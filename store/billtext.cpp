// Decoding and splitting a bill's bytes. Runs inside the reader child: a
// file the user picked is never parsed in the window's process.
#include "billtext.h"
#include "error.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <map>

namespace store {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");
// Enough rows to tell the delimiter apart past a preamble of account lines.
constexpr qsizetype kDetectionRows = 1000;

bool isUtf16(const QString &encoding) { return encoding.startsWith(QStringLiteral("UTF-16")); }

QString knownEncoding(const QString &name)
{
    for (const QString &known : billEncodings())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    throw Error(QStringLiteral("不支持的编码 %1").arg(name));
}

// The 1-based line of every newline-delimited piece of body, in order.
// A newline byte never occurs inside a multi-byte character of UTF-8 or
// GB18030, nor a newline unit inside a UTF-16 surrogate pair.
QList<QByteArrayView> physicalLines(QByteArrayView body, const QString &encoding)
{
    QList<QByteArrayView> lines;
    const qsizetype unit = isUtf16(encoding) ? 2 : 1;
    const bool bigEndian = encoding == QStringLiteral("UTF-16BE");
    qsizetype start = 0;
    for (qsizetype i = 0; i + unit <= body.size(); i += unit) {
        const bool newline = unit == 1 ? body[i] == '\n'
                                       : body[i + (bigEndian ? 1 : 0)] == '\n' && body[i + (bigEndian ? 0 : 1)] == 0;
        if (newline) {
            lines << body.sliced(start, i + unit - start);
            start = i + unit;
        }
    }
    lines << body.sliced(start);
    return lines;
}

// The 1-based line of the first bytes invalid in encoding; 0 when no single line holds them.
qsizetype firstInvalidLine(QByteArrayView body, const QString &encoding)
{
    const QList<QByteArrayView> lines = physicalLines(body, encoding);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringDecoder decoder(encoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(lines[i]);
        if (decoder.hasError() || (isUtf16(encoding) && lines[i].size() % 2 != 0))
            return i + 1;
    }
    return 0;
}

[[noreturn]] void invalidBytes(qsizetype line, const QString &encoding)
{
    if (line > 0)
        throw Error(QStringLiteral("第 %1 行有 %2 编码中无效的字节").arg(line).arg(encoding));
    throw Error(QStringLiteral("文件有 %1 编码中无效的字节").arg(encoding));
}

bool decodes(QByteArrayView body, const char *encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body); // decoding happens only when the result is taken
    return !decoder.hasError();
}

struct Decoded {
    QString encoding;
    QString text;
};

// The file's text; a byte-order mark of the encoding in use is dropped.
Decoded decode(const QByteArray &bytes, const QString &wanted)
{
    QByteArrayView body = bytes;
    QString encoding = wanted.isEmpty() ? QString() : knownEncoding(wanted);
    const std::pair<QByteArray, QString> marks[] = {{kUtf8Bom, QStringLiteral("UTF-8")},
                                                    {kUtf16LeBom, QStringLiteral("UTF-16LE")},
                                                    {kUtf16BeBom, QStringLiteral("UTF-16BE")}};
    for (const auto &[mark, name] : marks) {
        if (bytes.startsWith(mark) && (encoding.isEmpty() || encoding == name)) {
            encoding = name;
            body = body.sliced(mark.size());
            break;
        }
    }
    if (encoding.isEmpty() || !isUtf16(encoding)) {
        const qsizetype zero = body.indexOf('\0');
        if (zero >= 0)
            throw Error(QStringLiteral("不是文本文件（第 %1 行有空字节），可能是二进制文件")
                            .arg(body.first(zero).count('\n') + 1));
    }
    const bool detected = encoding.isEmpty();
    if (detected)
        encoding = decodes(body, "UTF-8") ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
    QStringDecoder decoder(encoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw Error(QStringLiteral("这台电脑不支持 %1 编码").arg(encoding));
    QString text = decoder.decode(body);
    // Qt's UTF-16 decoder keeps a cut last unit to itself instead of failing.
    if (decoder.hasError() || (isUtf16(encoding) && body.size() % 2 != 0)) {
        const qsizetype line = firstInvalidLine(body, encoding);
        // Neither encoding reads the file: the one that reads further is the
        // likelier, and its bad line the one to name.
        if (detected) {
            const qsizetype utf8Line = firstInvalidLine(body, QStringLiteral("UTF-8"));
            if (utf8Line > line)
                invalidBytes(utf8Line, QStringLiteral("UTF-8"));
        }
        invalidBytes(line, encoding);
    }
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        throw Error(QStringLiteral("不是文本文件（第 %1 行有空字符），可能是二进制文件")
                        .arg(QStringView(text).first(zero).count(u'\n') + 1));
    return {encoding, text};
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xA0); }

QString trimmedBlanks(const QString &cell)
{
    qsizetype first = 0;
    qsizetype last = cell.size();
    while (first < last && isBlank(cell[first]))
        ++first;
    while (last > first && isBlank(cell[last - 1]))
        --last;
    return first == 0 && last == cell.size() ? cell : cell.mid(first, last - first);
}

// Splits text into rows at delimiter; row(line, cells) takes each row that
// is not blank and returns whether to go on.
class Splitter {
public:
    Splitter(const QString &text, QChar delimiter) : text_(text), delimiter_(delimiter) {}

    template <typename Row> void run(Row &&row)
    {
        while (at_ < text_.size()) {
            const int line = line_;
            rowStart_ = at_;
            QStringList cells;
            bool more = true;
            while (more) {
                cells << trimmedBlanks(cell(line));
                more = at_ < text_.size() && text_[at_] == delimiter_;
                if (more)
                    ++at_;
            }
            endLine();
            const bool blank = std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.isEmpty(); });
            if (!blank && !row(line, cells))
                return;
        }
    }

private:
    bool endsCell(QChar c) const { return c == delimiter_ || c == u'\n' || c == u'\r'; }

    void checkLength(qsizetype end, int line) const
    {
        if (end - rowStart_ > kMaxBillRowChars)
            throw Error(QStringLiteral("第 %1 行太长（超过 %2 个字符），不像账单").arg(line).arg(kMaxBillRowChars));
    }

    // Past a line break at at_, if any.
    void endLine()
    {
        if (at_ >= text_.size())
            return;
        if (text_[at_] == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n')
            ++at_;
        ++at_;
        ++line_;
    }

    QString cell(int line)
    {
        qsizetype p = at_;
        while (p < text_.size() && isBlank(text_[p]) && text_[p] != delimiter_)
            ++p;
        if (p < text_.size() && text_[p] == u'"') {
            at_ = p + 1;
            return quoted(line);
        }
        qsizetype end = at_;
        while (end < text_.size() && !endsCell(text_[end])) {
            ++end;
            if ((end & 0xFFFF) == 0)
                checkLength(end, line);
        }
        checkLength(end, line);
        const QString plain = text_.mid(at_, end - at_);
        at_ = end;
        return plain;
    }

    // A quoted cell from just past its opening quote; what follows the
    // closing quote up to the delimiter is kept as it stands.
    QString quoted(int line)
    {
        const int opened = line_;
        QString value;
        for (;;) {
            if (at_ >= text_.size())
                throw Error(QStringLiteral("第 %1 行的引号没有结束").arg(opened));
            const QChar c = text_[at_];
            if (c == u'"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == u'"') {
                    value += u'"';
                    at_ += 2;
                    continue;
                }
                ++at_;
                break;
            }
            if (c == u'\n' || c == u'\r') {
                endLine();
                value += u'\n';
            } else {
                value += c;
                ++at_;
            }
            checkLength(at_, line);
        }
        while (at_ < text_.size() && !endsCell(text_[at_]))
            value += text_[at_++];
        checkLength(at_, line);
        return value;
    }

    const QString &text_;
    const QChar delimiter_;
    qsizetype at_ = 0;
    qsizetype rowStart_ = 0;
    int line_ = 1;
};

// How many of the first rows agree on one cell count above one: a delimiter
// that splits a preamble line by chance does not split the data the same way.
std::pair<qsizetype, qsizetype> consistency(const QString &text, QChar delimiter)
{
    std::map<qsizetype, qsizetype> rowsOfWidth;
    qsizetype seen = 0;
    try {
        Splitter(text, delimiter).run([&](int, const QStringList &cells) {
            if (cells.size() > 1)
                ++rowsOfWidth[cells.size()];
            return ++seen < kDetectionRows;
        });
    } catch (const Error &) {
        return {0, 0}; // a quote left open under this delimiter
    }
    std::pair<qsizetype, qsizetype> best{0, 0};
    for (const auto &[width, rows] : rowsOfWidth)
        best = std::max(best, std::pair<qsizetype, qsizetype>{rows, width});
    return best;
}

QChar detectedDelimiter(const QString &text)
{
    QChar chosen = billDelimiters().first();
    std::pair<qsizetype, qsizetype> best{0, 0};
    for (QChar delimiter : billDelimiters()) {
        const auto score = consistency(text, delimiter);
        if (score > best) {
            best = score;
            chosen = delimiter;
        }
    }
    return chosen;
}

} // namespace

const QStringList &billEncodings()
{
    static const QStringList encodings = {QStringLiteral("UTF-8"), QStringLiteral("GB18030"),
                                          QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")};
    return encodings;
}

const QList<QChar> &billDelimiters()
{
    static const QList<QChar> delimiters = {u',', u'\t', u';'};
    return delimiters;
}

BillRows::BillRows(const QList<QStringList> &rows)
{
    for (const QStringList &cells : rows)
        append(cells);
}

void BillRows::append(const QStringList &cells)
{
    startRow();
    for (const QString &cell : cells)
        addCell(cell);
}

void BillRows::startRow()
{
    if (cellEnds_.size() >= std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("账单的单元格太多"));
    rowStarts_ << quint32(cellEnds_.size());
}

void BillRows::addCell(QStringView text)
{
    if (text_.size() + text.size() > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("账单太大"));
    text_.append(text);
    cellEnds_ << quint32(text_.size());
}

void BillRows::squeeze()
{
    text_.squeeze();
    cellEnds_.squeeze();
    rowStarts_.squeeze();
}

qsizetype BillRows::cellCount(qsizetype row) const
{
    return row >= 0 && row < size() ? endCell(row) - firstCell(row) : 0;
}

QStringView BillRows::cell(qsizetype row, qsizetype column) const
{
    if (column < 0 || column >= cellCount(row))
        return {};
    const qsizetype index = firstCell(row) + column;
    const qsizetype start = index == 0 ? 0 : qsizetype(cellEnds_[index - 1]);
    return QStringView(text_).sliced(start, qsizetype(cellEnds_[index]) - start);
}

QStringList BillRows::value(qsizetype row) const
{
    QStringList cells;
    const qsizetype count = cellCount(row);
    cells.reserve(count);
    for (qsizetype column = 0; column < count; ++column)
        cells << cell(row, column).toString();
    return cells;
}

QList<QStringList> BillRows::toList() const
{
    QList<QStringList> rows;
    rows.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        rows << value(row);
    return rows;
}

BillText splitBill(const QByteArray &bytes, const BillReading &reading)
{
    if (bytes.isEmpty())
        throw Error(QStringLiteral("文件是空的"));
    if (!reading.delimiter.isNull() && !billDelimiters().contains(reading.delimiter))
        throw Error(QStringLiteral("不支持的分隔符 %1").arg(reading.delimiter));
    Decoded decoded = decode(bytes, reading.encoding);
    BillText bill;
    bill.encoding = decoded.encoding;
    bill.delimiter = reading.delimiter.isNull() ? detectedDelimiter(decoded.text) : reading.delimiter;
    Splitter(decoded.text, bill.delimiter).run([&bill](int line, const QStringList &cells) {
        bill.rows.append(cells);
        bill.lines << line;
        return true;
    });
    if (bill.rows.isEmpty())
        throw Error(QStringLiteral("文件是空的"));
    bill.rows.squeeze();
    return bill;
}

} // namespace store
