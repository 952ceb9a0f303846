/*
 * Packs rows read from an SQLite statement into a compact byte form held in large blocks, and
 * decodes single fields back. appendFrom encodes each column as a type byte followed by its value:
 * a 64-bit integer, a double, or a varint length with UTF-8 bytes. It copies the row into space
 * from reserve and records the row's block and offset in rows_. field walks a row from its first
 * column to the wanted one. fieldOf reads one column directly from a statement without storing it.
 */
#include "rowstore.h"

#include <cstring>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

// Copies the value's raw bytes in host order; only take reads them back.
template <typename T> void put(std::vector<char> &out, const T &value)
{
    const auto *bytes = reinterpret_cast<const char *>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Seven bits per byte, low bits first, with the high bit set on every byte but the last. For
// example, 300 becomes 0xAC 0x02.
void putLength(std::vector<char> &out, size_t length)
{
    while (length >= 0x80) {
        out.push_back(char((length & 0x7f) | 0x80));
        length >>= 7;
    }
    out.push_back(char(length));
}

void putText(std::vector<char> &out, const char *text, size_t length)
{
    putLength(out, length);
    out.insert(out.end(), text, text + length);
}

size_t takeLength(const char *&p)
{
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*p++);
        length |= size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return length;
    }
}

// Uses memcpy because values sit at unaligned offsets inside a block.
template <typename T> T take(const char *&p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

} // namespace

void RowStore::clear()
{
    blocks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    // With used_ at kBlockSize, the next reserve starts a fresh block.
    used_ = kBlockSize;
}

char *RowStore::reserve(size_t bytes, Place &place)
{
    // A new block is started when there is none or the row does not fit in the rest of the current
    // one. It holds at least kBlockSize bytes, or the whole row if that is larger.
    if (blocks_.empty() || used_ + bytes > kBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(std::max(bytes, kBlockSize)));
        used_ = 0;
    }
    place = {std::uint32_t(blocks_.size() - 1), std::uint32_t(used_)};
    char *at = blocks_.back().get() + used_;
    // A row larger than a block fills a block of its own.
    used_ = bytes > kBlockSize ? kBlockSize : used_ + bytes;
    return at;
}

void RowStore::appendFrom(sqlite3_stmt *stmt, int columnCount)
{
    // scratch_ is reused from row to row; a row's size is known only after encoding, and then it
    // is copied into a block in one piece.
    scratch_.clear();
    for (int c = 0; c < columnCount; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            scratch_.push_back(char(Type::Null));
            break;
        case SQLITE_INTEGER:
            scratch_.push_back(char(Type::Integer));
            put(scratch_, qint64(sqlite3_column_int64(stmt, c)));
            break;
        case SQLITE_FLOAT:
            scratch_.push_back(char(Type::Real));
            put(scratch_, sqlite3_column_double(stmt, c));
            break;
        // Blobs also take this branch and are stored as Text. sqlite3_column_bytes is called after
        // sqlite3_column_text, so the length is that of the text form.
        default: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            scratch_.push_back(char(Type::Text));
            putText(scratch_, text, size_t(sqlite3_column_bytes(stmt, c)));
        }
        }
    }
    Place place;
    std::memcpy(reserve(scratch_.size(), place), scratch_.data(), scratch_.size());
    rows_.push_back(place);
}

RowStore::Field RowStore::fieldOf(sqlite3_stmt *stmt, int column)
{
    Field field;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        field.type = Type::Integer;
        field.integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        field.type = Type::Real;
        field.real = sqlite3_column_double(stmt, column);
        break;
    default:
        field.type = Type::Text;
        field.text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                       sqlite3_column_bytes(stmt, column));
    }
    return field;
}

RowStore::Field RowStore::field(size_t row, int column) const
{
    const Place place = rows_[row];
    const char *p = blocks_[place.block].get() + place.offset;
    // The loop has no end condition of its own; it returns on reaching column, so column must be
    // below the row's column count.
    for (int c = 0;; ++c) {
        Field field;
        field.type = Type(*p++);
        switch (field.type) {
        case Type::Null:
            break;
        case Type::Integer:
            field.integer = take<qint64>(p);
            break;
        case Type::Real:
            field.real = take<double>(p);
            break;
        case Type::Text: {
            const size_t length = takeLength(p);
            // Text of earlier columns is skipped over without being decoded.
            if (c == column)
                field.text = QString::fromUtf8(p, qsizetype(length));
            p += length;
        }
        }
        if (c == column)
            return field;
    }
}

} // namespace store
