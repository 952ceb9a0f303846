// The query page: lists the ledger records newest first, searches them by a
// keyword in the remark and deletes the current one.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "busycursor.h"
#include "datamodule.h"
#include "dialogs.h"
#include "events.h"
#include "guard.h"
#include "rowcolours.h"
#include "statements.h"
#include "text.h"


namespace {

store::Query &records() { return DataModule2->ADOQuery_chaxun; }

// The detail window re-aims the shared query, so the page lists anew each time it shows.
void listAllRecords() { records().openWith(store::sql::kAllRecords); }

} // namespace

void TForm1::connectQueryPage()
{
    ui::DBGrid *grid = ui->DBGrid1;
    grid->setColumns({{QStringLiteral("日期"), QStringLiteral("日期"), 77},
                      {QStringLiteral("方向"), QStringLiteral("方向"), 42},
                      {QStringLiteral("项目"), QStringLiteral("项目"), 86},
                      {QStringLiteral("金额"), QStringLiteral("金额"), 110},
                      {QStringLiteral("备注"), QStringLiteral("备注"), 398}});
    grid->setRowSelect(true);
    grid->setBlankRowWhenEmpty(true);
    grid->setCtrlDeleteConfirms(false);
    grid->setDrawHook([this](ui::DBGrid::Cell &cell) { DBGrid1DrawColumnCell(ui->DBGrid1, cell); });

    setTabOrder(ui->DBGrid1, ui->Button14);
    setTabOrder(ui->Button14, ui->Button15);
    setTabOrder(ui->Button15, ui->Edit7);
    setTabOrder(ui->Edit7, ui->Button26);

    // The data module is made after this window: the grid is bound when the page first shows.
    ui::onEvent(ui->TabSheet2, QEvent::Show, [this](QEvent *event) {
        if (event->spontaneous())
            return;
        ui->DBGrid1->setDataSource(&DataModule2->DataSource_chaxun);
        TabSheet2Show(ui->TabSheet2);
    });
    // A search still reading stops when its page goes; the page lists anew when it comes back.
    ui::onEvent(ui->TabSheet2, QEvent::Hide, [](QEvent *event) {
        if (!event->spontaneous() && DataModule2 && records().isReading())
            records().close();
    });
    connect(ui->Button14, &QPushButton::clicked, this, ui::guard([this] { Button14Click(ui->Button14); }));
    connect(ui->Button15, &QPushButton::clicked, this, ui::guard([this] { Button15Click(ui->Button15); }));
    connect(ui->Button26, &QPushButton::clicked, this, ui::guard([this] { Button26Click(ui->Button26); }));
    ui::onKeyDown(ui->Edit7, [this](int &key, Qt::KeyboardModifiers shift) {
        Edit7KeyDown(ui->Edit7, key, shift);
    });
}

void TForm1::TabSheet2Show(QObject *) { listAllRecords(); }

void TForm1::Button26Click(QObject *) { listAllRecords(); }

void TForm1::Button14Click(QObject *)
{
    if (ui->Edit7->text().isEmpty()) {
        ui::showMessage(QStringLiteral("对不起，请输入查询关键词。"));
        return;
    }
    records().openWith(store::sql::kSearchRemark,
                       {{QStringLiteral("keyword"), app::trimmed(ui->Edit7->text())}});
}

void TForm1::Edit7KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == 13)
        Button14Click(Sender);
}

void TForm1::Button15Click(QObject *)
{
    if (ui::messageBox(QStringLiteral("警告"), QStringLiteral("确认删除本条收支记录吗？删除后不可恢复！"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        != QMessageBox::Yes)
        return;
    try {
        const ui::BusyCursor busy; // a search still counting is counted first
        records().deleteCurrent();
    } catch (const std::exception &) {
        // Neither answer retries.
        ui::messageBox(QStringLiteral("警告"), QStringLiteral("不能删除本条记录，请重试！"),
                       QMessageBox::Retry | QMessageBox::Cancel);
        return;
    }
    ui::showMessage(QStringLiteral("你已成功删除该条信息!"));
}

void TForm1::DBGrid1DrawColumnCell(QObject *, ui::DBGrid::Cell &Cell)
{
    app::colourRow(Cell, *ui->DBGrid1, ui->DBGrid1->query()); // ADOQuery_chaxun, once bound
}
