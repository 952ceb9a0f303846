// The statistics page: period totals by day, month or year, the category
// breakdown of the chosen totals line, and the way into the detail window.
#include "Unit1.h"
#include "ui_Unit1.h"
#include "Unit3.h"
#include "ui_Unit3.h"

#include "datamodule.h"
#include "events.h"
#include "gridwidths.h"
#include "guard.h"
#include "look.h"
#include "rowcolours.h"
#include "statements.h"
#include "text.h"

#include <algorithm>

namespace {

store::Query &totals() { return DataModule2->ADOQuery_tongji; }
store::Query &breakdown() { return DataModule2->ADOQuery_bingtu; }

// An empty result reads as empty text, as a line with nothing in it.
QString currentText(store::Query &query, const QString &field)
{
    if (query.isOpen() && query.eof())
        return QString();
    return query.fieldText(field);
}

// Opens a period view; the title, the hidden labels and the breakdown stay.
void showPeriodView(Ui::TForm1 &form, const QString &statement, QLabel *arrow)
{
    totals().openWith(statement);
    for (QLabel *each : {form.Label16, form.Label21, form.Label18})
        each->setVisible(each == arrow);
}

// Takes the current totals line into the hidden labels, the title and the breakdown.
void takeTotalsLine(Ui::TForm1 &form)
{
    form.Label12->setText(currentText(totals(), QStringLiteral("方向")));
    form.Label9->setText(currentText(totals(), QStringLiteral("时间")));
    form.Label13->setText(currentText(totals(), QStringLiteral("收支金额")));
    form.Label13->adjustSize();
    form.Label10->setText(form.Label9->text() + form.Label12->text()
                          + QStringLiteral("    按收支项目分类统计表"));
    breakdown().openWith(store::sql::kCategoryBreakdown,
                         {{QStringLiteral("direction"), app::trimmed(form.Label12->text())},
                          {QStringLiteral("period"), form.Label9->text()},
                          {QStringLiteral("total"), app::trimmed(form.Label13->text())}});
}

void useArrowLook(QLabel *arrow)
{
    QPalette palette = arrow->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    arrow->setPalette(palette);
}

} // namespace

void TForm1::connectStatisticsPage()
{
    QFont titleFont = ui::windowFont();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    ui->Label10->setFont(titleFont);
    for (QLabel *arrow : {ui->Label14, ui->Label16, ui->Label21, ui->Label18})
        useArrowLook(arrow);
    // Report lines: Ctrl+Delete has nothing to delete here.
    for (ui::DBGrid *grid : {ui->DBGrid2, ui->DBGrid3}) {
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setBlankRowWhenEmpty(true);
    }
    // Any amount shows whole without scrolling: the direction takes only its
    // title's width and the amount the rest; in the breakdown the category
    // gives up what the amount needs beyond its 60.
    const int direction = app::titleColumnWidth(*ui->DBGrid2, QStringLiteral("方向"));
    ui->DBGrid2->setColumns({{QStringLiteral("时间"), QStringLiteral("时间"), 100},
                             {QStringLiteral("方向"), QStringLiteral("方向"), direction},
                             {QStringLiteral("收支金额"), QStringLiteral("收支金额"),
                              std::max(app::amountColumnWidth(*ui->DBGrid2), app::columnRoom(*ui->DBGrid2) - 100 - direction)}});
    const int amount = app::amountColumnWidth(*ui->DBGrid3);
    ui->DBGrid3->setColumns({{QStringLiteral("项目"), QStringLiteral("项目"),
                              std::min(120, app::columnRoom(*ui->DBGrid3) - amount - 50 - 15)},
                             {QStringLiteral("总金额"), QStringLiteral("总金额"), amount},
                             {QStringLiteral("所占百分"), QStringLiteral("所占百分"), 50},
                             {QStringLiteral("比"), QStringLiteral("比"), 15}});
    ui->DBGrid2->setDrawHook([this](ui::DBGrid::Cell &cell) { DBGrid2DrawColumnCell(ui->DBGrid2, cell); });
    ui->DBGrid3->setDrawHook([this](ui::DBGrid::Cell &cell) { DBGrid3DrawColumnCell(ui->DBGrid3, cell); });

    setTabOrder(ui->DBGrid2, ui->Button18);
    setTabOrder(ui->Button18, ui->Button19);
    setTabOrder(ui->Button19, ui->Button20);
    setTabOrder(ui->Button20, ui->DBGrid3);

    // The data module is made after this window: the grids are bound when the page first shows.
    ui::onEvent(ui->TabSheet3, QEvent::Show, [this](QEvent *event) {
        if (event->spontaneous())
            return;
        ui->DBGrid2->setDataSource(&DataModule2->DataSource_tongji);
        ui->DBGrid3->setDataSource(&DataModule2->DataSource_bingtu);
        TabSheet3Show(ui->TabSheet3);
    });
    connect(ui->Button18, &QPushButton::clicked, this, ui::guard([this] { Button18Click(ui->Button18); }));
    connect(ui->Button19, &QPushButton::clicked, this, ui::guard([this] { Button19Click(ui->Button19); }));
    connect(ui->Button20, &QPushButton::clicked, this, ui::guard([this] { Button20Click(ui->Button20); }));
    connect(ui->DBGrid2, &ui::DBGrid::cellClicked, this, [this](int, int column) {
        ui::guarded([&] { DBGrid2CellClick(ui->DBGrid2, column); });
    });
    connect(ui->DBGrid3, &ui::DBGrid::cellClicked, this, [this](int, int column) {
        ui::guarded([&] { DBGrid3CellClick(ui->DBGrid3, column); });
    });
    connectTrendTools();
}

// Every showing starts again from the newest month, with the arrow beside "月".
void TForm1::TabSheet3Show(QObject *)
{
    showPeriodView(*ui, store::sql::kMonthTotals, ui->Label21);
    takeTotalsLine(*ui);
}

void TForm1::Button18Click(QObject *) { showPeriodView(*ui, store::sql::kDayTotals, ui->Label16); }

void TForm1::Button19Click(QObject *) { showPeriodView(*ui, store::sql::kMonthTotals, ui->Label21); }

void TForm1::Button20Click(QObject *) { showPeriodView(*ui, store::sql::kYearTotals, ui->Label18); }

// The grid has made the clicked line current before this runs.
void TForm1::DBGrid2CellClick(QObject *, int) { takeTotalsLine(*ui); }

void TForm1::DBGrid2DrawColumnCell(QObject *, ui::DBGrid::Cell &Cell)
{
    app::colourRow(Cell, *ui->DBGrid2, ui->DBGrid2->query()); // ADOQuery_tongji, once bound
}

void TForm1::DBGrid3DrawColumnCell(QObject *, ui::DBGrid::Cell &Cell)
{
    app::colourRow(Cell, *ui->DBGrid3);
}

// Period and direction are those of the breakdown shown (the hidden labels),
// not of the current totals line, which a period button or the keyboard may
// have moved elsewhere.
void TForm1::DBGrid3CellClick(QObject *, int)
{
    Form3->ui->Label1->setText(ui->Label9->text());
    Form3->ui->Label2->setText(currentText(breakdown(), QStringLiteral("项目")));
    Form3->ui->Label3->setText(ui->Label12->text());
    Form3->exec();
}
