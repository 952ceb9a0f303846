#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace store {

// The system's short date format, widened to a four-digit year so that a date
// shown with it reads back as the same date.
QString shortDateFormat();
QString toShortDate(const QDate &date);

// A date text as the ledger keeps it: "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss"
// when a time is carried. Accepts ISO text, "yyyy/M/d" and the short date
// format above; gives nothing for anything else.
std::optional<QString> toLedgerDate(const QString &text);
QString toLedgerDateOrThrow(const QString &text);

// The date part of a ledger date text.
QDate fromLedgerDate(const QString &text);

} // namespace store
