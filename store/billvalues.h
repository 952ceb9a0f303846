#pragma once
#include "money.h"

#include <QDate>
#include <QString>
#include <variant>

namespace store {

// A cell of a bill read as an amount or a date: the value, or why it is none.
template <typename T>
using BillValue = std::variant<T, QString>;

// "¥1,234.50", "￥ 12元", "－３．５", "+8", "(12.00)": currency signs and "元",
// thousands separators between groups of three digits, full-width digits
// and signs, a leading "+" or "-", parentheses for a negative amount. Exact
// to the ten-thousandth or refused: a bill's amount is never rounded.
BillValue<Money> parseBillAmount(const QString &cell);

// "2026-12-13", "2026/12/13", "2026年12月13日" or "20261213", each optionally
// followed by a time ("10:05" or "10:05:30"), full-width digits allowed. Only
// the date is kept.
BillValue<QDate> parseBillDate(const QString &cell);

// Full-width digits, signs, point, comma and parentheses as their ASCII forms;
// blanks (incl. the ideographic space) removed.
QString narrowBillText(const QString &cell);

} // namespace store
