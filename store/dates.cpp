#include "dates.h"
#include "error.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace store {

QString shortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

QString toShortDate(const QDate &date)
{
    return QLocale::system().toString(date, shortDateFormat());
}

std::optional<QString> toLedgerDate(const QString &text)
{
    static const QRegularExpression isoDateTime(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));

    if (const auto m = isoDateTime.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        if (m.captured(4).isEmpty())
            return date.toString(Qt::ISODate);
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
        return text;
    }
    QDate date;
    if (const auto m = slashed.match(text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else
        date = QLocale::system().toDate(text, shortDateFormat());
    if (!date.isValid())
        return std::nullopt;
    return date.toString(Qt::ISODate);
}

QString toLedgerDateOrThrow(const QString &text)
{
    if (auto iso = toLedgerDate(text))
        return *iso;
    throw Error(QStringLiteral("“%1”不是有效的日期").arg(text));
}

QDate fromLedgerDate(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace store
