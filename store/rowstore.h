#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace store {

// The rows a query has read, packed into large blocks so that a million
// records fit in little memory. Fields keep the engine's own types.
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
    void append(const std::vector<QVariant> &values);
    void remove(size_t row) { rows_.erase(rows_.begin() + qsizetype(row)); }
    Field field(size_t row, int column) const;

private:
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
    };
    char *reserve(size_t bytes, Place &place);

    static constexpr size_t kBlockSize = size_t(1) << 22;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = kBlockSize; // bytes used in the last block
    std::vector<Place> rows_;
    std::vector<char> scratch_;
};

} // namespace store
