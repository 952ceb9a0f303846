// Amounts and dates as bills write them, read exactly.
#include "billvalues.h"

#include <QRegularExpression>

namespace store {

namespace {

// Maps U+FF01..U+FF5E onto U+0021..U+007E by subtracting 0xFEE0, so '３' (U+FF13) becomes '3' and
// '（' becomes '('. With dropBlanks every character that QChar::isSpace accepts is removed,
// including the ideographic space U+3000. Without it, blanks are kept so that a date can still
// separate its time with a space.
QString narrowed(const QString &cell, bool dropBlanks)
{
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) // the full-width forms of ASCII
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        else if (!dropBlanks || !c.isSpace())
            out += c;
    }
    return out;
}

} // namespace

QString narrowBillText(const QString &cell) { return narrowed(cell, true); }

// The number is reduced step by step: narrowing, then the parentheses, then the sign, the currency
// sign and "元". What remains must match one of the two patterns. "(-5)" sets negative from the
// parentheses and then flips it back with the '-', giving 5.
BillValue<Money> parseBillAmount(const QString &cell)
{
    QString text = narrowBillText(cell);
    if (text.isEmpty())
        return QStringLiteral("金额为空");
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    }
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        // An exclusive or: a '-' flips whatever the parentheses set, and a '+' leaves it as it is.
        negative = negative != (text.front() == u'-');
        text.remove(0, 1);
    }
    // The currency sign before the number and "元" after it, each at most once.
    if (!text.isEmpty() && (text.front() == u'¥' || text.front() == u'￥'))
        text.remove(0, 1);
    if (text.endsWith(u'元'))
        text.chop(1);
    // Grouping commas: only between whole groups of three digits before the point.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    // Accepts "5", "5." and ".5". An empty text is refused, as with a cell that held only "¥".
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (text.contains(u',')) {
        if (!grouped.match(text).hasMatch())
            return QStringLiteral("“%1”不是金额").arg(cell);
        text.remove(u',');
    } else if (!plain.match(text).hasMatch()) {
        return QStringLiteral("“%1”不是金额").arg(cell);
    }
    // Digits past the fourth decimal must be zeros: never rounded.
    if (const qsizetype point = text.indexOf(u'.'); point >= 0) {
        QString decimals = text.mid(point + 1);
        while (decimals.size() > 4 && decimals.endsWith(u'0'))
            decimals.chop(1);
        if (decimals.size() > 4)
            return QStringLiteral("金额“%1”超过四位小数").arg(cell);
        text = text.left(point + 1) + decimals;
    }
    // A failed Money::parse is reported as out of range, because the text already has a valid
    // shape at this point.
    const auto money = Money::parse(negative ? QStringLiteral("-") + text : text);
    if (!money)
        return QStringLiteral("金额“%1”超出范围").arg(cell);
    return *money;
}

BillValue<QDate> parseBillDate(const QString &cell)
{
    // The cell is trimmed but inner blanks are kept, because the pattern needs the whitespace
    // between the date and the time.
    const QString narrow = narrowed(cell.trimmed(), false);
    // Groups 1–4 are year, separator, month and day; the \2 back-reference refuses mixed
    // separators such as "2026-12/13". Groups 5–7 hold the 年月日 form, groups 8–10 the eight-digit
    // form, and groups 11–13 the time.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})|(\\d{4})年(\\d{1,2})月(\\d{1,2})日|(\\d{4})(\\d{2})(\\d{2}))"
        "(?:(?:\\s+|T)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = pattern.match(narrow);
    if (!m.hasMatch())
        return QStringLiteral("“%1”不是日期").arg(cell);
    // first is the year group of whichever alternative matched. In the first form the month sits
    // two groups later because group 2 is the separator: "2026/12/13" uses groups 1, 3 and 4,
    // while "20261213" uses 8, 9 and 10.
    int first = 1;
    if (!m.captured(5).isEmpty())
        first = 5;
    else if (!m.captured(8).isEmpty())
        first = 8;
    const QDate date(m.captured(first).toInt(), m.captured(first + (first == 1 ? 2 : 1)).toInt(),
                     m.captured(first + (first == 1 ? 3 : 2)).toInt());
    // The pattern bounds only the digit counts; QDate refuses dates such as 2026-02-30 or month
    // 13.
    if (!date.isValid())
        return QStringLiteral("“%1”不是有效的日期").arg(cell);
    // The time is checked and then discarded. "2026-12-13 25:00" is refused even though only the
    // date is returned.
    if (!m.captured(11).isEmpty()) {
        const QTime time(m.captured(11).toInt(), m.captured(12).toInt(),
                         m.captured(13).isEmpty() ? 0 : m.captured(13).toInt());
        if (!time.isValid())
            return QStringLiteral("“%1”的时间无效").arg(cell);
    }
    return date;
}

} // namespace store
