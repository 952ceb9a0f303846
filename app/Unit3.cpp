/*
 * Shows, in a fixed-size dialog that stays on top, the records that ADOQuery_chaxun returns for
 * the category in Label2, the direction in Label3 and the period in Label1. Each show the program
 * makes reopens the query from those labels, so they must be filled before the dialog is shown.
 * The global Form3 points to the last instance built and is cleared when that instance is
 * destroyed. A click on any cell closes the dialog, and after a hide it keeps its last place.
 */
#include "Unit3.h"
#include "ui_Unit3.h"

#include "datamodule.h"
#include "events.h"
#include "gridwidths.h"
#include "guard.h"
#include "rowcolours.h"
#include "statements.h"
#include "text.h"

#include <QHeaderView>
#include <QShowEvent>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QDialog(parent), ui(new Ui::TForm3)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(661, 390);

    ui::DBGrid *grid = ui->DBGrid1;
    // The fixed columns take 69 + 41 + 148 pixels plus the amount width; 备注 is given no width
    // because it stretches.
    grid->setColumns({{QStringLiteral("日期"), QStringLiteral("日期"), 69},
                      {QStringLiteral("方向"), QStringLiteral("方向"), 41},
                      {QStringLiteral("项目"), QStringLiteral("项目"), 148},
                      {QStringLiteral("金额"), QStringLiteral("金额"), app::amountColumnWidth(*ui->DBGrid1)},
                      {QStringLiteral("备注"), QStringLiteral("备注")}});
    grid->horizontalHeader()->setStretchLastSection(true); // 备注 takes the rest of the width
    grid->setRowSelect(false);
    grid->setReadOnly(true);
    grid->setBlankRowWhenEmpty(true);
    grid->setDrawHook([this](ui::DBGrid::Cell &cell) { DBGrid1DrawColumnCell(ui->DBGrid1, cell); });
    connect(grid, &ui::DBGrid::cellClicked, this, [this](int, int column) {
        ui::guarded([&] { DBGrid1CellClick(ui->DBGrid1, column); });
    });
    // With no data module yet, the grid is left without a data source.
    if (DataModule2)
        grid->setDataSource(&DataModule2->DataSource_chaxun);
    // The last dialog constructed becomes the one the opener fills.
    Form3 = this;
}

TForm3::~TForm3()
{
    ui::detachHandlers(this);
    // Only clears Form3 while it still points here, so destroying an older dialog leaves a newer
    // one registered.
    if (Form3 == this)
        Form3 = nullptr;
    delete ui;
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event); // centres over the main window until it has a place of its own
    // Spontaneous shows, sent by the window system, leave the query as it was.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(this); });
}

// Later showings keep the place where the window last stood.
void TForm3::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Marking the window as moved keeps Qt from centring it again on the next show.
    setAttribute(Qt::WA_Moved);
}

void TForm3::FormShow(QObject *)
{
    // Category and direction are trimmed before binding, but the period is passed as the label
    // holds it.
    DataModule2->ADOQuery_chaxun.openWith(store::sql::kCategoryRecordsInPeriod,
                                          {{QStringLiteral("category"), app::trimmed(ui->Label2->text())},
                                           {QStringLiteral("direction"), app::trimmed(ui->Label3->text())},
                                           {QStringLiteral("period"), ui->Label1->text()}});
}

void TForm3::DBGrid1DrawColumnCell(QObject *, ui::DBGrid::Cell &Cell)
{
    app::colourRow(Cell, *ui->DBGrid1);
}

void TForm3::DBGrid1CellClick(QObject *, int)
{
    close();
}
