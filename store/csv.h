#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace store {

class Connection;

struct CsvColumn {
    QString field; // the result's field
    QString title; // the heading written for it
};

// Asked every few thousand rows with the count written so far; false cancels.
using CsvProgress = std::function<bool(qint64 rows)>;

// Runs statement anew on connection and writes every row of its result to
// path as CSV: UTF-8 with a byte-order mark, a heading line, CRLF line ends,
// RFC 4180 quoting, values as the grids show them (amounts as plain decimals,
// dates as ISO text); text that a spreadsheet would take for a formula gets
// a leading apostrophe. The file appears only when complete: returns false
// when progress cancelled, throws store::Error when the file cannot be
// written or is the connection's own ledger (or one of its journal files);
// either way nothing is left at path and the ledger is untouched.
bool writeCsv(Connection &connection, const QString &statement, const QVariantMap &params,
              const std::vector<CsvColumn> &columns, const QString &path,
              const CsvProgress &progress = {});

// One field as CSV: quoted when it holds a comma, quote or line break, or
// starts like a spreadsheet formula; quotes doubled.
QByteArray csvField(const QString &text);

// Text that starts with "=", "+", "-", "@", a tab or a carriage return, with
// an apostrophe in front: spreadsheets evaluate such a field as a formula
// even when it is quoted, and show the apostrophe's field as plain text.
QString spreadsheetText(const QString &text);

} // namespace store
