#pragma once
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <optional>

namespace store {

// An exact amount: a whole count of ten-thousandths, as a currency column keeps it.
class Money {
public:
    static constexpr qint64 kScale = 10000;

    Money() = default;
    static Money fromUnits(qint64 units) { Money m; m.units_ = units; return m; }

    // Optional "-", digits and at most one "." with digits on at least one side.
    // More than four decimals round half away from zero; anything else (or an
    // amount too large to hold) gives nothing.
    static std::optional<Money> parse(QStringView text);
    // Like parse, but says why a text was refused.
    static Money parseOrThrow(QStringView text);

    qint64 units() const { return units_; }
    // Plain decimal text without trailing zeros: "12.5", "2000", "-3.25".
    QString toString() const;

    // Throw store::Error (totalOutOfRangeText) instead of wrapping.
    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    friend bool operator==(Money a, Money b) = default;
    friend auto operator<=>(Money a, Money b) = default;

private:
    qint64 units_ = 0;
};

// Why a sum of amounts was refused.
QString totalOutOfRangeText();

// A sum of amounts that may leave one amount's range (a net or a balance over
// the largest amounts), still exact: a count of ten-thousandths.
using WideUnits = __int128;
// The same plain text as Money::toString.
QString unitsText(WideUnits units);
// For drawing only: the amount in whole units as a floating-point number.
double unitsToDouble(WideUnits units);

} // namespace store

Q_DECLARE_METATYPE(store::Money)
