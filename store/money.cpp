#include "money.h"
#include "error.h"

#include <limits>

namespace store {

namespace {
constexpr int kDecimals = 4;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Adds digit d to value*10, refusing on overflow.
bool pushDigit(qint64 &value, int d)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    if (value > (max - d) / 10)
        return false;
    value = value * 10 + d;
    return true;
}
// The range is symmetric: -2^63, which a qint64 holds, is out of it.
bool outOfRange(qint64 units) { return units == std::numeric_limits<qint64>::min(); }
} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative)
        ++i;
    qint64 units = 0;
    int wholeDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++wholeDigits)
        if (!pushDigit(units, text[i].unicode() - u'0'))
            return std::nullopt;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++fractionDigits) {
            const int d = text[i].unicode() - u'0';
            if (fractionDigits < kDecimals) {
                if (!pushDigit(units, d))
                    return std::nullopt;
            } else if (fractionDigits == kDecimals) {
                roundUp = d >= 5;
            }
        }
    }
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    for (int k = std::min(fractionDigits, kDecimals); k < kDecimals; ++k)
        if (!pushDigit(units, 0))
            return std::nullopt;
    if (roundUp) {
        if (units == std::numeric_limits<qint64>::max())
            return std::nullopt;
        ++units;
    }
    return fromUnits(negative ? -units : units);
}

Money Money::parseOrThrow(QStringView text)
{
    if (auto m = parse(text))
        return *m;
    throw Error(QStringLiteral("“%1”不是有效的金额：只能是数字和一个小数点，绝对值不超过 922337203685477.5807").arg(text));
}

QString totalOutOfRangeText()
{
    return QStringLiteral("金额合计超出范围：合计不能超过 ±922337203685477.5807");
}

Money operator+(Money a, Money b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a.units_, b.units_, &sum) || outOfRange(sum))
        throw Error(totalOutOfRangeText());
    return Money::fromUnits(sum);
}

Money operator-(Money a, Money b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a.units_, b.units_, &difference) || outOfRange(difference))
        throw Error(totalOutOfRangeText());
    return Money::fromUnits(difference);
}

QString Money::toString() const
{
    const bool negative = units_ < 0;
    // Work in unsigned so the smallest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(units_) : quint64(units_);
    QString text = QString::number(magnitude / kScale);
    quint64 fraction = magnitude % kScale;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(kDecimals, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

} // namespace store
