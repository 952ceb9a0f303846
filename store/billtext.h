#pragma once
#include "readerchild.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// How a bill's bytes are read; an empty encoding or a null delimiter means "detect".
struct BillReading {
    QString encoding;
    QChar delimiter;
};

// A bill decoded and split into rows of cells (RFC 4180 quoting incl. line breaks and doubled
// quotes inside fields; cells trimmed of blanks and tab padding), with the 1-based line of the
// file where each row starts. A line whose cells are all empty gives no row.
struct BillText {
    QString encoding;        // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030" (a UTF-8 BOM is dropped)
    QChar delimiter;         // ',', '\t' or ';'
    QList<QStringList> rows;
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
