#pragma once
// Helpers shared by the suites of the query page, the statistics page and
// the detail window.
#include "harness.h"
#include "Unit1.h"

#include "datamodule.h"
#include "dbgrid.h"
#include "pagecontrol.h"
#include "query.h"
#include "statements.h"

#include <QHeaderView>
#include <QTest>

namespace review {

template <typename T = QWidget> T *control(QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

template <typename T = QWidget> T *control(const testing::ProgramUnderTest &p, const char *name)
{
    return control<T>(p.program.form1.get(), name);
}

// A record written through the program's own connection, as the entry page writes it.
inline void addRecord(const QString &date, const QString &direction, const QString &category,
                      const QString &amount, const QVariant &remark = QString())
{
    store::Query insert(DataModule2->ADOConnection1, QStringLiteral("test"));
    insert.executeWith(store::sql::kInsertRecord, {{QStringLiteral("date"), date},
                                                   {QStringLiteral("direction"), direction},
                                                   {QStringLiteral("category"), category},
                                                   {QStringLiteral("amount"), amount},
                                                   {QStringLiteral("remark"), remark}});
}

// Brings a page to the front as a click on its tab does.
inline void showTab(const testing::ProgramUnderTest &p, const char *page)
{
    control<ui::PageControl>(p, "PageControl1")->setCurrentWidget(control(p, page));
    QTest::qWait(0);
}

// Every row the grid's query holds, as the grid shows them; none for the blank line.
inline QList<QStringList> shownRows(ui::DBGrid *grid)
{
    QList<QStringList> rows;
    if (grid->queryModel()->showsBlankRow())
        return rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            texts << grid->cellText(row, column);
        rows << texts;
    }
    return rows;
}

inline QStringList shownColumn(ui::DBGrid *grid, int column)
{
    QStringList texts;
    for (const QStringList &row : shownRows(grid))
        texts << row.value(column);
    return texts;
}

inline QStringList titles(ui::DBGrid *grid)
{
    QStringList texts;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        texts << grid->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

inline QList<int> widths(ui::DBGrid *grid)
{
    QList<int> all;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        all << grid->columnWidth(column);
    return all;
}

inline void clickCell(ui::DBGrid *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->showCell(row, column).center());
}

// A click on the period totals line of that period and direction.
inline void clickTotalsLine(const testing::ProgramUnderTest &p, const QString &period, const QString &direction)
{
    auto *totals = control<ui::DBGrid>(p, "DBGrid2");
    const QList<QStringList> rows = shownRows(totals);
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].value(0) == period && rows[row].value(1) == direction)
            return clickCell(totals, row, 2);
    QFAIL("no such totals line");
}

} // namespace review
