// Review tools beside the query and statistics pages: the breakdown chart,
// CSV export of the record and report grids, and undo of deletions.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "chartwindow.h"
#include "csv.h"
#include "datamodule.h"
#include "deletions.h"
#include "dialogs.h"
#include "error.h"
#include "events.h"
#include "guard.h"
#include "savefile.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>

namespace {

store::Query &records() { return DataModule2->ADOQuery_chaxun; }

const QString kExportCaption = QStringLiteral("导出为CSV");

QString suggestedFileName(const Ui::TForm1 &form, const ui::DBGrid *grid)
{
    if (grid == form.DBGrid1)
        return QStringLiteral("收支记录.csv");
    if (grid == form.DBGrid2)
        return QStringLiteral("收支统计.csv");
    return QStringLiteral("收支项目统计.csv");
}

std::vector<store::CsvColumn> csvColumns(const ui::DBGrid &grid)
{
    std::vector<store::CsvColumn> columns;
    for (const ui::QueryModel::Column &column : grid.queryModel()->columns())
        columns.push_back({column.field, column.title});
    return columns;
}

// A long export shows how far it got and can be cancelled; a short one shows nothing.
class ExportProgress {
public:
    explicit ExportProgress(QWidget *parent)
        : dialog_(QStringLiteral("正在导出…"), QString(), 0, 0, parent)
    {
        dialog_.setWindowTitle(kExportCaption);
        // Only a deliberate click or Escape cancels, never the Enter that chose the file.
        auto *cancel = new QPushButton(QStringLiteral("取消"));
        cancel->setAutoDefault(false);
        dialog_.setCancelButton(cancel);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(0);
        dialog_.reset(); // stays hidden until the export takes a while
        clock_.start();
    }

    bool report(qint64 rows)
    {
        if (clock_.elapsed() > 400 && !dialog_.isVisible())
            dialog_.show();
        dialog_.setLabelText(QStringLiteral("已导出 %1 条…").arg(rows));
        // Until the modal dialog shows, clicks and keys wait: the window must not change under the export.
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
    QElapsedTimer clock_;
};

} // namespace

void TForm1::connectReviewTools()
{
    deletions_ = new app::DeletionUndo(this);
    ui->Label_bingtu->setFontColor(palette().color(QPalette::Highlight));
    connect(ui->Label_bingtu, &ui::LinkLabel::clicked, this,
            ui::guard([this] { Label_bingtuClick(ui->Label_bingtu); }));
    for (ui::DBGrid *grid : {ui->DBGrid1, ui->DBGrid2, ui->DBGrid3}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
            ui::guarded([&] { showGridMenu(grid, grid->viewport()->mapToGlobal(at)); });
        });
    }
    auto *undo = new QShortcut(QKeySequence::Undo, ui->TabSheet2);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, ui::guard([this] { UndoDeleteClick(ui->TabSheet2); }));
    // The data module is made after this window: its query is watched once the page shows.
    ui::onEvent(ui->TabSheet2, QEvent::Show, [this](QEvent *) { deletions_->watch(records()); });
}

void TForm1::showGridMenu(ui::DBGrid *grid, const QPoint &at)
{
    QMenu menu(grid);
    QAction *exportCsv = menu.addAction(QStringLiteral("导出为CSV…"), this,
                                        ui::guard([this, grid] { ExportCsvClick(grid); }));
    exportCsv->setEnabled(grid->query() && grid->query()->isOpen());
    if (grid == ui->DBGrid1) {
        QAction *undo = menu.addAction(QStringLiteral("撤销删除"), this,
                                       ui::guard([this, grid] { UndoDeleteClick(grid); }));
        undo->setShortcut(QKeySequence::Undo);
        undo->setEnabled(!deletions_->isEmpty());
    }
    menu.exec(at);
}

void TForm1::Label_bingtuClick(QObject *)
{
    if (!chartWindow_)
        chartWindow_ = new ChartWindow(DataModule2->ADOQuery_bingtu, ui->Label10, ui->Label12, this);
    chartWindow_->show();
    chartWindow_->raise();
    chartWindow_->activateWindow();
}

// Runs the grid's statement anew, so every row of the result is written,
// not only the rows the grid has read so far.
void TForm1::ExportCsvClick(QObject *Sender)
{
    auto *grid = qobject_cast<ui::DBGrid *>(Sender);
    store::Query *query = grid->query();
    if (!query || !query->isOpen())
        return;
    const QString path = ui::chooseSaveFile(this, kExportCaption, suggestedFileName(*ui, grid),
                                            QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    ExportProgress progress(this);
    try {
        store::writeCsv(query->connection(), query->sql(), query->params(), csvColumns(*grid), path,
                        [&](qint64 rows) { return progress.report(rows); });
    } catch (const store::Error &error) {
        ui::messageBox(kExportCaption, QStringLiteral("导出失败，没有写出文件。\n%1").arg(error.text()),
                       QMessageBox::Ok, QMessageBox::Critical);
    }
}

// Newest deletion first. A number another record has taken meanwhile gives
// the record a new one, and the box says so; a row the ledger refuses stays
// on the list, nothing of it written.
void TForm1::UndoDeleteClick(QObject *)
{
    if (deletions_->isEmpty())
        return;
    const qint64 key = deletions_->latestKey();
    app::DeletionUndo::Restored restored{};
    try {
        restored = deletions_->restoreLatest(records().connection());
    } catch (const store::Error &error) {
        ui::messageBox(QStringLiteral("警告"),
                       QStringLiteral("不能恢复编号为 %1 的记录，账本拒绝了它，这条删除仍可撤销。\n%2")
                           .arg(key)
                           .arg(error.text()),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    app::reopenAt(records(), restored.key);
    if (restored.renumbered)
        ui::messageBox(QStringLiteral("提示"),
                       QStringLiteral("已恢复删除的记录。它原来的编号 %1 已被另一条记录占用，恢复后的编号是 %2。")
                           .arg(key)
                           .arg(restored.key),
                       QMessageBox::Ok, QMessageBox::Information);
}
