#include "gridwidths.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace app {

namespace {

constexpr int kCellChrome = 2 + 2 + 1 + 1; // the margins, the grid line and a pixel to spare

} // namespace

int amountColumnWidth(const QTableView &grid)
{
    const QFontMetrics metrics = grid.fontMetrics();
    QChar widest = u'0';
    for (char c = '1'; c <= '9'; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    // Measured as one text: a run of glyphs is not the sum of each one's rounded width.
    return metrics.horizontalAdvance(u'-' + QString(15, widest) + u'.' + QString(4, widest)) + kCellChrome;
}

int titleColumnWidth(const QTableView &grid, const QString &title)
{
    const QHeaderView *header = grid.horizontalHeader();
    return header->fontMetrics().horizontalAdvance(title) +
           2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + kCellChrome;
}

int columnRoom(const QTableView &grid)
{
    return grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->width() -
           grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
}

} // namespace app
