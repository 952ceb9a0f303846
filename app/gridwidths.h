#pragma once
#include <QString>

class QTableView;

namespace app {

// Column widths that show a whole value in a grid's own font. A cell is drawn
// inside its grid line with a small margin on each side, and elided when the
// text is wider than that.
int amountColumnWidth(const QTableView &grid); // the widest amount, 15 digits and 4 decimals with a sign
int titleColumnWidth(const QTableView &grid, const QString &title);
// What the columns may take together without horizontal scrolling, with
// room kept for the vertical scroll bar.
int columnRoom(const QTableView &grid);

} // namespace app
