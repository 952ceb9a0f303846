#pragma once
#include "readerchild.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace store {

// How a bill's bytes are read; an empty encoding or a null delimiter means "detect".
struct BillReading {
    QString encoding;
    QChar delimiter;
};

// A bill's rows of cells, held compactly: the text of every cell in one
// buffer with where each cell ends and where each row starts. A list and a
// string for each cell would cost a 100,000-row bill several times its text.
class BillRows {
public:
    BillRows() = default;
    BillRows(const QList<QStringList> &rows); // NOLINT: a literal table of rows reads as one

    void append(const QStringList &cells);
    // A row built cell by cell: startRow(), then addCell() for each of its cells.
    void startRow();
    void addCell(QStringView text);
    // Gives back what growing left unused.
    void squeeze();

    qsizetype size() const { return rowStarts_.size(); }
    bool isEmpty() const { return rowStarts_.isEmpty(); }
    qsizetype cellCount(qsizetype row) const;
    // A cell; empty past the end of its row or for a row out of range.
    QStringView cell(qsizetype row, qsizetype column) const;
    // A row's cells; an empty list for a row out of range.
    QStringList value(qsizetype row) const;
    QStringList operator[](qsizetype row) const { return value(row); }
    QList<QStringList> toList() const;

    friend bool operator==(const BillRows &a, const BillRows &b)
    {
        return a.text_ == b.text_ && a.cellEnds_ == b.cellEnds_ && a.rowStarts_ == b.rowStarts_;
    }

private:
    qsizetype firstCell(qsizetype row) const { return rowStarts_[row]; }
    qsizetype endCell(qsizetype row) const
    {
        return row + 1 < rowStarts_.size() ? qsizetype(rowStarts_[row + 1]) : cellEnds_.size();
    }

    QString text_;
    QList<quint32> cellEnds_;  // where each cell ends in text_ (the next one starts there)
    QList<quint32> rowStarts_; // the index in cellEnds_ of each row's first cell
};

// A bill decoded and split into rows of cells (RFC 4180 quoting incl. line breaks and doubled
// quotes inside fields; cells trimmed of blanks and tab padding), with the 1-based line of the
// file where each row starts. A line whose cells are all empty gives no row.
struct BillText {
    QString encoding;        // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030" (a UTF-8 BOM is dropped)
    QChar delimiter;         // ',', '\t' or ';'
    BillRows rows;
    QList<int> lines;        // lines.size() == rows.size()
};

// The encodings and delimiters a bill may be read with, in the order offered.
const QStringList &billEncodings();
const QList<QChar> &billDelimiters();

// A bill file larger than this is refused before it is read; a row longer
// than kMaxBillRowChars characters is refused naming its line.
inline constexpr qint64 kMaxBillBytes = 128LL << 20;
inline constexpr qsizetype kMaxBillRowChars = 1 << 20;

// In-process splitting, used by the reader child. Throws store::Error naming the line for bytes
// that are invalid in the chosen or detected encoding (never replaced silently); an empty file
// and a binary file are clear errors.
BillText splitBill(const QByteArray &bytes, const BillReading &reading = {});

// The same through the reader child, with its limits: what the window calls.
BillText readBill(const QString &path, const BillReading &reading = {});
// The same, polling keepGoing while the child runs (a progress dialog keeps
// the window painting and can cancel: Cancelled is thrown then).
BillText readBill(const QString &path, const BillReading &reading, const KeepGoing &keepGoing,
                  const ReaderLimits &limits = readerLimits());

} // namespace store
