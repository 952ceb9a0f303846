#include "rowcolours.h"

#include "look.h"
#include "query.h"

namespace app {

namespace {

constexpr quint32 kRed = 255;

// A result without 方向 (a query re-aimed by another page) has no expense rows.
bool isExpenseRow(const store::Query &query, int row)
{
    if (!query.isOpen() || row >= query.recordCount())
        return false;
    for (int field = 0; field < query.fieldCount(); ++field)
        if (query.fieldName(field) == QStringLiteral("方向"))
            return query.text(row, field) == QStringLiteral("支");
    return false;
}

} // namespace

void colourRow(ui::DBGrid::Cell &cell, const ui::DBGrid &grid, const store::Query *expensesOf)
{
    if (cell.state & ui::DBGrid::Selected) {
        cell.background = ui::selectionColor();
        cell.foreground = grid.palette().color(QPalette::Text);
    }
    if (expensesOf && isExpenseRow(*expensesOf, cell.row))
        cell.foreground = ui::fromBgr(kRed);
}

} // namespace app
