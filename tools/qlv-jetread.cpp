// qlv-jetread FILE: reads table shouzhi of an older Jet 4 ledger and writes
// its records on standard output. The window runs it as a child process, so
// that a damaged file which crashes or hangs libmdb ends only this program.
//
// Output, UTF-8, one line each:
//   "qlv-jetread 1"                          first line
//   日期 TAB 方向 TAB 项目 TAB 金额 TAB 备注   one line per record
//   "end N"                                  last line, N the number of records
// or, on failure, "error TEXT" as the last line and exit status 1.
// A field is "\N" when the value is missing; otherwise its text with "\\",
// TAB, LF and CR written as "\\\\", "\\t", "\\n", "\\r". 日期 is "yyyy-MM-dd",
// with " HH:MM:SS" when the value carries a time of day; 金额 is decimal text
// with four places: a currency value exactly, any other number rounded to the
// nearest ten-thousandth.
//
// The database password in the header must equal the setting QLV_DB_PASSWORD
// (libmdb itself ignores it). Values are decoded from the raw column data,
// never from libmdb's locale-dependent text.
#include "jetheader.h"
#include "settings.h"

#include <QByteArray>
#include <QString>

#include <glib.h>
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
// Room for the longest memo Access lets one type (65,535 characters as UTF-8).
constexpr size_t kBindSize = 1 << 18;
constexpr int kColumnCount = 5;

std::string escaped(const char *text)
{
    std::string out;
    for (const char *c = text; *c; ++c) {
        switch (*c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += *c;
        }
    }
    return out;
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

class Reader {
public:
    explicit Reader(const char *path) : mdb_(mdb_open(path, MDB_NOFLAGS))
    {
        if (!mdb_)
            throw Failure("不是 Jet 数据库，或者文件已损坏");
        mdb_set_bind_size(mdb_, kBindSize);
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
            bind(i);
        mdb_rewind_table(table_);
    }

    // Writes every record; gives their number.
    unsigned write(FILE *out)
    {
        unsigned count = 0;
        std::vector<MdbField> fields(table_->num_cols);
        while (mdb_fetch_row(table_)) {
            const std::vector<const MdbField *> raw = crackCurrentRow(fields);
            std::string line;
            for (int i = 0; i < kColumnCount; ++i) {
                if (i)
                    line += '\t';
                line += fieldText(i, raw[size_t(i)]);
            }
            line += '\n';
            std::fputs(line.c_str(), out);
            ++count;
        }
        if (count != table_->num_rows)
            throw Failure("读出的记录数（" + std::to_string(count) + "）和表中的记录数（" +
                          std::to_string(table_->num_rows) + "）不一致，文件已损坏");
        return count;
    }

private:
    void bind(int i)
    {
        for (unsigned c = 0; c < table_->num_cols; ++c) {
            auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table_->columns, c));
            if (std::strcmp(column->name, kColumns[i]) == 0) {
                column_[i] = column;
                text_[i].assign(mdb_->bind_size + 1, '\0');
                mdb_bind_column(table_, int(c) + 1, text_[i].data(), nullptr);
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

    std::string fieldText(int i, const MdbField *field)
    {
        if (field->is_null)
            return "\\N";
        const auto *raw = static_cast<const unsigned char *>(field->value);
        const int type = column_[i]->col_type;
        if (i == 0) {
            if (type != MDB_DATETIME || field->siz != 8)
                throw Failure("日期列的类型不是日期");
            return dateText(littleEndianDouble(raw));
        }
        if (i == 3)
            return amountText(type, raw, field->siz);
        if (type != MDB_TEXT && type != MDB_MEMO)
            throw Failure(std::string("列 ") + kColumns[i] + " 的类型不是文本");
        // libmdb cuts a longer text at the buffer's end without telling.
        if (std::strlen(text_[i].c_str()) >= mdb_->bind_size - 1)
            throw Failure(std::string("列 ") + kColumns[i] + " 的文本太长");
        return escaped(text_[i].c_str());
    }

    MdbHandle *mdb_;
    MdbTableDef *table_ = nullptr;
    MdbColumn *column_[kColumnCount] = {};
    std::string text_[kColumnCount];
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

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: qlv-jetread FILE\n", stderr);
        return 2;
    }
    std::fputs("qlv-jetread 1\n", stdout);
    try {
        checkPassword(argv[1]);
        Reader reader(argv[1]);
        reader.openTable();
        const unsigned count = reader.write(stdout);
        std::printf("end %u\n", count);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const Failure &failure) {
        std::printf("\nerror %s\n", failure.what());
        return 1;
    }
}
