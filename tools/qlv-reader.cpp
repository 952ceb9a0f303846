// qlv-reader MODE FILE [OPTIONS]: reads a file the user picked for an import
// and writes what it holds on standard output. The window runs it as a child
// process under limits, so that a damaged or hostile file which crashes,
// hangs or floods a library ends only this program.
//
//   qlv-reader jet FILE                  table shouzhi of an older Jet 4 ledger
//   qlv-reader ledger FILE               table shouzhi of an older Qelvo ledger
//   qlv-reader bill FILE [ENC [DELIM]]   a CSV bill split into rows of cells;
//                                        ENC one of UTF-8, GB18030, UTF-16LE,
//                                        UTF-16BE, DELIM comma, tab or
//                                        semicolon; empty or absent: detected
//
// The output form (frames of length-prefixed UTF-8 fields) is described in
// store/readerframes.h. A ledger record's fields are 日期 方向 项目 金额 备注, a
// field missing when the value is. For a Jet ledger 日期 is "yyyy-MM-dd", with
// " HH:MM:SS" when the value carries a time of day; 金额 is decimal text with
// four places: a currency value exactly, any other number rounded to the
// nearest ten-thousandth. An older Qelvo ledger's values are their texts as
// the grids show them.
//
// The database password of either ledger must equal the setting
// QLV_DB_PASSWORD (libmdb itself ignores a Jet file's). Jet values are
// decoded from the raw column data, never from libmdb's locale-dependent
// text: text as UTF-16LE (surrogate pairs joined), long values (memos)
// followed page by page and checked.
#include "billtext.h"
#include "connection.h"
#include "error.h"
#include "jetheader.h"
#include "query.h"
#include "readerframes.h"
#include "settings.h"
#include "statements.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <glib.h>
#include <new>
#include <optional>
#include <mdbtools.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char *const kColumns[] = {"日期", "方向", "项目", "金额", "备注"};
// The longest text kept, in UTF-16 bytes: room for the 65,535 characters
// Access lets one type into a memo, with every one a surrogate pair.
constexpr size_t kLongestText = 1 << 18;
constexpr int kColumnCount = 5;
// A row's offset on a data page carries flags in its top bits.
constexpr unsigned kOffsetMask = 0x1fff;
constexpr unsigned kDeletedRow = 0x4000;
// The twelve bytes a long value keeps in its row: length and kind, then where
// its first part lies (page << 8 | row).
constexpr int kLongValueHeader = 12;
constexpr uint32_t kLongValueInline = 0x80000000;
constexpr uint32_t kLongValueOnePage = 0x40000000;

void writeFrame(const QByteArray &frame)
{
    if (std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout) != size_t(frame.size()))
        throw Failure("不能写出读取的结果");
}

unsigned littleEndian16(const unsigned char *bytes) { return unsigned(bytes[0]) | unsigned(bytes[1]) << 8; }

uint32_t littleEndian32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

int64_t littleEndian64(const unsigned char *bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return int64_t(value);
}

double littleEndianDouble(const unsigned char *bytes)
{
    const int64_t bits = littleEndian64(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Days since 1899-12-30 to a civil date (proleptic Gregorian).
std::string civilDate(int64_t days)
{
    const int64_t z = days - 25569 + 719468; // days since 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        throw Failure("日期超出范围");
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(year), int(month), int(day));
    return text;
}

// Jet keeps a date as days since 1899-12-30; the whole part is the day (also
// before that day, where it is negative) and the fraction's size the time.
std::string dateText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        throw Failure("日期值无效");
    int64_t day = int64_t(std::trunc(value));
    int64_t seconds = std::llround(std::fabs(value - std::trunc(value)) * 86400.0);
    std::string text;
    if (seconds >= 86400) {
        seconds = 0;
        text = civilDate(day + 1);
    } else {
        text = civilDate(day);
    }
    if (seconds == 0)
        return text;
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return text + time;
}

// Ten-thousandths as decimal text with four places, exactly.
std::string decimalOfUnits(int64_t units)
{
    const uint64_t magnitude = units < 0 ? 0 - uint64_t(units) : uint64_t(units);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%04llu", units < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
    return text;
}

// A double to the nearest ten-thousandth, correctly rounded by the C library.
// A value beyond what the ledger holds stays as it is for the ledger to refuse.
std::string decimalOfDouble(double value)
{
    if (!std::isfinite(value))
        throw Failure("金额不是有限的数");
    char text[400];
    std::snprintf(text, sizeof text, "%.4f", value);
    return std::strcmp(text, "-0.0000") == 0 ? "0.0000" : text;
}

std::string amountText(int type, const unsigned char *raw, int size)
{
    auto need = [&](int bytes) {
        if (size != bytes)
            throw Failure("金额的数据长度不对");
    };
    switch (type) {
    case MDB_MONEY: need(8); return decimalOfUnits(littleEndian64(raw));
    case MDB_DOUBLE: need(8); return decimalOfDouble(littleEndianDouble(raw));
    case MDB_FLOAT: {
        need(4);
        uint32_t bits = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return decimalOfDouble(value);
    }
    case MDB_BYTE: need(1); return decimalOfUnits(int64_t(raw[0]) * 10000);
    case MDB_INT: need(2); return decimalOfUnits(int64_t(int16_t(raw[0] | raw[1] << 8)) * 10000);
    case MDB_LONGINT:
        need(4);
        return decimalOfUnits(int64_t(int32_t(uint32_t(raw[0]) | uint32_t(raw[1]) << 8 |
                                              uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24)) * 10000);
    default: throw Failure("金额列的类型不是数字");
    }
}

// Jet's stored text as UTF-16 code units. "Compressed" text starts with FF FE;
// after it each byte is one code unit below 0x100 until a zero byte switches
// to plain two-byte units, and the next zero byte back.
std::u16string codeUnits(const unsigned char *bytes, size_t size)
{
    std::u16string units;
    size_t i = 0;
    bool compressed = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    if (compressed)
        i = 2;
    const bool switching = compressed;
    while (i < size) {
        if (switching && bytes[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            units += char16_t(bytes[i++]);
        } else {
            if (i + 1 == size)
                throw Failure("文本的数据长度不对");
            units += char16_t(littleEndian16(bytes + i));
            i += 2;
        }
    }
    return units;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | c >> 6);
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3f));
        out += char(0x80 | (c >> 6 & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// UTF-16 to UTF-8 with surrogate pairs joined; a surrogate without its other
// half is damage, never a "?".
std::string utf8Text(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == 0)
            throw Failure("文本里有空字符");
        if (unit >= 0xdc00 && unit <= 0xdfff)
            throw Failure("文本里有不成对的代理项");
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 1 == units.size() || units[i + 1] < 0xdc00 || units[i + 1] > 0xdfff)
                throw Failure("文本里有不成对的代理项");
            appendUtf8(out, 0x10000 + (char32_t(unit - 0xd800) << 10) + char32_t(units[++i] - 0xdc00));
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

class Reader {
public:
    explicit Reader(const char *path) : mdb_(mdb_open(path, MDB_NOFLAGS))
    {
        if (!mdb_)
            throw Failure("不是 Jet 数据库，或者文件已损坏");
    }
    ~Reader()
    {
        if (table_)
            mdb_free_tabledef(table_);
        mdb_close(mdb_);
    }

    void openTable()
    {
        if (!mdb_read_catalog(mdb_, MDB_TABLE))
            throw Failure("读不出数据库的目录，文件已损坏");
        MdbCatalogEntry *entry = mdb_get_catalogentry_by_name(mdb_, "shouzhi");
        if (!entry)
            throw Failure("数据库里没有表 shouzhi");
        table_ = mdb_read_table(entry);
        if (!table_ || !mdb_read_columns(table_))
            throw Failure("读不出表 shouzhi 的结构，文件已损坏");
        for (int i = 0; i < kColumnCount; ++i)
            findColumn(i);
        mdb_rewind_table(table_);
    }

    // Writes every record; gives their number.
    unsigned write(FILE *out)
    {
        unsigned count = 0;
        std::vector<MdbField> fields(table_->num_cols);
        while (mdb_fetch_row(table_)) {
            const std::vector<const MdbField *> raw = crackCurrentRow(fields);
            std::string line = "r";
            for (int i = 0; i < kColumnCount; ++i) {
                try {
                    const std::optional<std::string> field = fieldText(i, raw[size_t(i)]);
                    line += field ? std::to_string(field->size()) + ':' + *field : std::string("-");
                } catch (const Failure &failure) {
                    throw Failure("第 " + std::to_string(count + 1) + " 条记录的" + kColumns[i] + "：" +
                                  failure.what());
                }
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
            ++count;
        }
        if (count != table_->num_rows)
            throw Failure("读出的记录数（" + std::to_string(count) + "）和表中的记录数（" +
                          std::to_string(table_->num_rows) + "）不一致，文件已损坏");
        return count;
    }

private:
    void findColumn(int i)
    {
        for (unsigned c = 0; c < table_->num_cols; ++c) {
            auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table_->columns, c));
            if (std::strcmp(column->name, kColumns[i]) == 0) {
                column_[i] = column;
                return;
            }
        }
        throw Failure(std::string("表 shouzhi 没有列 ") + kColumns[i]);
    }

    // The raw fields of the row just fetched, in the order of kColumns.
    std::vector<const MdbField *> crackCurrentRow(std::vector<MdbField> &fields)
    {
        int start = 0;
        size_t length = 0;
        if (table_->cur_row == 0 || mdb_find_row(mdb_, int(table_->cur_row) - 1, &start, &length) != 0)
            throw Failure("记录的位置无效，文件已损坏");
        // libmdb has skipped the rows flagged deleted (among them a moved
        // row's old place, which holds only a pointer) and reads a moved
        // row's data where it now lies; the flags are no part of the offset.
        if (unsigned(start) & kDeletedRow)
            throw Failure("记录的位置无效，文件已损坏");
        start = int(unsigned(start) & kOffsetMask);
        const int count = mdb_crack_row(table_, start, length, fields.data());
        if (count <= 0 || unsigned(count) > fields.size())
            throw Failure("记录无法解析，文件已损坏");
        std::vector<const MdbField *> raw(kColumnCount, nullptr);
        for (int f = 0; f < count; ++f)
            for (int i = 0; i < kColumnCount; ++i)
                if (unsigned(fields[size_t(f)].colnum) < table_->num_cols &&
                    g_ptr_array_index(table_->columns, unsigned(fields[size_t(f)].colnum)) == column_[i])
                    raw[size_t(i)] = &fields[size_t(f)];
        for (const MdbField *field : raw)
            if (!field)
                throw Failure("记录缺少列，文件已损坏");
        return raw;
    }

    // The value's text; none when it is missing.
    std::optional<std::string> fieldText(int i, const MdbField *field)
    {
        if (field->is_null)
            return std::nullopt;
        const auto *raw = static_cast<const unsigned char *>(field->value);
        const int type = column_[i]->col_type;
        if (i == 0) {
            if (type != MDB_DATETIME || field->siz != 8)
                throw Failure("日期列的类型不是日期");
            return dateText(littleEndianDouble(raw));
        }
        if (i == 3)
            return amountText(type, raw, field->siz);
        if (type == MDB_TEXT)
            return utf8Text(codeUnits(raw, size_t(field->siz)));
        if (type == MDB_MEMO) {
            const std::string bytes = longValue(raw, field->siz);
            return utf8Text(codeUnits(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()));
        }
        throw Failure(std::string("列 ") + kColumns[i] + " 的类型不是文本");
    }

    // A long value's bytes: in the row itself, in one row of a long-value
    // page, or in a chain of such rows, each starting with the next one's
    // place. Pages, lengths and pointers must all agree.
    std::string longValue(const unsigned char *field, int size)
    {
        if (size < kLongValueHeader)
            throw Failure("长值的数据长度不对，文件已损坏");
        const uint32_t header = littleEndian32(field);
        const size_t length = header & 0x3fffffff;
        if (header & kLongValueInline) {
            if ((header & kLongValueOnePage) || length != size_t(size - kLongValueHeader))
                throw Failure("长值的长度和数据对不上，文件已损坏");
            return std::string(reinterpret_cast<const char *>(field + kLongValueHeader), length);
        }
        if (size != kLongValueHeader)
            throw Failure("长值的数据长度不对，文件已损坏");
        if (length > kLongestText)
            throw Failure("文本太长");
        uint32_t place = littleEndian32(field + 4);
        if (header & kLongValueOnePage) {
            const std::string part = longValueRow(place);
            if (part.size() != length)
                throw Failure("长值的长度和页上的数据对不上，文件已损坏");
            return part;
        }
        if (header & 0xff000000)
            throw Failure("长值的种类无效，文件已损坏");
        std::string bytes;
        while (bytes.size() < length) {
            if (place == 0)
                throw Failure("长值的页链比它的长度短，文件已损坏");
            const std::string part = longValueRow(place);
            if (part.size() <= 4 || bytes.size() + part.size() - 4 > length)
                throw Failure("长值的页链和它的长度对不上，文件已损坏");
            place = littleEndian32(reinterpret_cast<const unsigned char *>(part.data()));
            bytes.append(part, 4);
        }
        if (place != 0)
            throw Failure("长值的页链比它的长度长，文件已损坏");
        return bytes;
    }

    // One row of a long-value page, found by page << 8 | row.
    std::string longValueRow(uint32_t place)
    {
        const uint32_t page = place >> 8;
        const unsigned row = place & 0xff;
        const auto pageSize = size_t(mdb_->fmt->pg_size);
        const unsigned char *buffer = mdb_->alt_pg_buf;
        if (page == 0 || mdb_read_alt_pg(mdb_, page) != mdb_->fmt->pg_size || buffer[0] != 0x01 ||
            std::memcmp(buffer + 4, "LVAL", 4) != 0)
            throw Failure("长值指向的不是长值页，文件已损坏");
        const size_t counter = mdb_->fmt->row_count_offset;
        const unsigned rows = littleEndian16(buffer + counter);
        if (row >= rows || counter + 2 + 2 * size_t(rows) > pageSize)
            throw Failure("长值指向的行不存在，文件已损坏");
        const unsigned offset = littleEndian16(buffer + counter + 2 + 2 * row);
        const size_t start = offset & kOffsetMask;
        const size_t end = row == 0 ? pageSize : littleEndian16(buffer + counter + 2 * row) & kOffsetMask;
        if ((offset & kDeletedRow) || start < counter + 2 + 2 * size_t(rows) || start > end || end > pageSize)
            throw Failure("长值所在的行无效，文件已损坏");
        return std::string(reinterpret_cast<const char *>(buffer + start), end - start);
    }

    MdbHandle *mdb_;
    MdbTableDef *table_ = nullptr;
    MdbColumn *column_[kColumnCount] = {};
};

void checkPassword(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        throw Failure("打不开文件");
    QByteArray page(store::jet::kHeaderSize, '\0');
    page.resize(qint64(std::fread(page.data(), 1, size_t(page.size()), file)));
    std::fclose(file);
    if (!store::jet::isJet4(page))
        throw Failure("不是 Jet 4 数据库");
    if (store::jet::databasePassword(page) != QString::fromUtf8(store::databasePassword()))
        throw Failure("数据库密码不对");
}

QByteArray utf8(const QString &text) { return text.toUtf8(); }

// An older Qelvo ledger, opened read-only. Only a table is read: a view may
// compute without end, and a damaged cell must be an error, not a crash.
unsigned writeLedger(const QString &path)
{
    store::Connection connection(QStringLiteral("older"));
    connection.open(path, store::databasePassword(), store::Connection::Access::ReadOnly);
    connection.executeScript(store::sql::kCheckCellSizes);
    store::Query kind(connection, QStringLiteral("kind"));
    kind.openWith(store::sql::kKindOfSchemaObject, {{QStringLiteral("name"), QStringLiteral("shouzhi")}});
    if (kind.eof())
        throw Failure("数据库里没有表 shouzhi");
    if (kind.fieldText(QStringLiteral("type")) != QStringLiteral("table"))
        throw Failure("shouzhi 不是表（是 " + kind.fieldText(QStringLiteral("type")).toStdString() + "），不能读取");
    kind.close();
    store::Query older(connection, QStringLiteral("older"));
    older.openWith(store::sql::kAllRecordsUnordered);
    std::vector<int> columns;
    for (const char *name : kColumns)
        columns.push_back(older.fieldIndex(QString::fromUtf8(name)));
    unsigned count = 0;
    older.readForward(columns, [&count](const QStringList &texts) {
        QList<QByteArray> values;
        QList<store::ReaderField> fields;
        for (const QString &text : texts)
            values << utf8(text);
        for (const QByteArray &value : values)
            fields << QByteArrayView(value);
        writeFrame(store::readerFrame('r', fields));
        ++count;
        return true;
    });
    return count;
}

QChar delimiterNamed(const QString &name)
{
    if (name.isEmpty())
        return QChar();
    const std::pair<const char *, QChar> names[] = {{"comma", u','}, {"tab", u'\t'}, {"semicolon", u';'}};
    for (const auto &[known, delimiter] : names)
        if (name == QLatin1String(known))
            return delimiter;
    throw Failure("未知的分隔符 " + name.toStdString());
}

unsigned writeBill(const QString &path, const store::BillReading &reading)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("打不开文件：" + file.errorString().toStdString());
    if (file.size() > store::kMaxBillBytes)
        throw Failure("文件太大（" + std::to_string(file.size() >> 20) + " MiB），账单文件不能超过 " +
                      std::to_string(store::kMaxBillBytes >> 20) + " MiB");
    const store::BillText bill = store::splitBill(file.readAll(), reading);
    writeFrame(store::readerFrame('m', {QByteArrayView(utf8(bill.encoding)), QByteArrayView(utf8(QString(bill.delimiter)))}));
    for (qsizetype r = 0; r < bill.rows.size(); ++r) {
        QList<QByteArray> values{QByteArray::number(bill.lines[r])};
        for (qsizetype c = 0; c < bill.rows.cellCount(r); ++c)
            values << bill.rows.cell(r, c).toUtf8();
        QList<store::ReaderField> fields;
        for (const QByteArray &value : values)
            fields << QByteArrayView(value);
        writeFrame(store::readerFrame('r', fields));
    }
    return unsigned(bill.rows.size());
}

unsigned writeJet(const char *path)
{
    checkPassword(path);
    Reader reader(path);
    reader.openTable();
    return reader.write(stdout);
}

int usage()
{
    std::fputs("usage: qlv-reader jet|ledger FILE\n"
               "       qlv-reader bill FILE [UTF-8|GB18030|UTF-16LE|UTF-16BE [comma|tab|semicolon]]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if ((mode != "bill" && argc != 3) || argc > 5 || (mode != "jet" && mode != "ledger" && mode != "bill"))
        return usage();
    writeFrame(store::readerHeaderFrame());
    try {
        unsigned count = 0;
        if (mode == "jet")
            count = writeJet(argv[2]);
        else if (mode == "ledger")
            count = writeLedger(path);
        else
            count = writeBill(path, {argc > 3 ? QString::fromUtf8(argv[3]) : QString(),
                                     delimiterNamed(argc > 4 ? QString::fromUtf8(argv[4]) : QString())});
        writeFrame(store::readerFrame('n', {QByteArrayView(QByteArray::number(count))}));
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const Failure &failure) {
        writeFrame(store::readerFrame('e', {QByteArrayView(failure.what())}));
    } catch (const store::Error &error) {
        writeFrame(store::readerFrame('e', {QByteArrayView(utf8(error.text()))}));
    } catch (const std::bad_alloc &) {
        writeFrame(store::readerFrame('e', {QByteArrayView("内存不够：文件需要的内存超过了读取程序的限制")}));
    }
    std::fflush(stdout);
    return 1;
}
