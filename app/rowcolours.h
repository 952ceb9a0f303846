#pragma once
#include "dbgrid.h"

namespace store {
class Query;
}

namespace app {

// The row colouring rule of the record grids, for one data cell being drawn.
// A selected cell takes the selection colour whether or not the grid has the
// focus, and keeps the grid's normal text colour so that it stays readable.
// With expensesOf, every cell of a row whose 方向 there is exactly "支" is
// written in red; without it no row is red.
void colourRow(ui::DBGrid::Cell &cell, const ui::DBGrid &grid, const store::Query *expensesOf = nullptr);

} // namespace app
