#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace store {

// Rows a query has read, packed into blocks rather than one allocation per
// field. Fields keep the engine's own types.
class RowStore {
public:
    enum class Type : std::uint8_t { Null, Integer, Real, Text };
    struct Field {
        Type type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };

    void clear();
    size_t size() const { return rows_.size(); }
    void appendFrom(sqlite3_stmt *stmt, int columnCount);
    Field field(size_t row, int column) const;
    // One field of the statement's current row, as field() gives it back once stored.
    static Field fieldOf(sqlite3_stmt *stmt, int column);

private:
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
    };
    char *reserve(size_t bytes, Place &place);

    static constexpr size_t kBlockSize = size_t(1) << 16;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = kBlockSize; // bytes used in the last block
    std::vector<Place> rows_;
    std::vector<char> scratch_;
};

} // namespace store
