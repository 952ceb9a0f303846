// The trend chart and the printable report of the statistics page.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "datamodule.h"
#include "dialogs.h"
#include "error.h"
#include "guard.h"
#include "report.h"
#include "printing.h"
#include "savefile.h"
#include "trendwindow.h"

#include <QDate>
#include <QPrinter>

namespace {

store::Query &totals() { return DataModule2->ADOQuery_tongji; }

const QString kReportCaption = QStringLiteral("导出报表");
const QString kPrintCaption = QStringLiteral("打印报表");

// The period of the current totals line; empty when the list has none.
QString currentPeriod()
{
    store::Query &query = totals();
    if (!query.isOpen() || query.eof())
        return QString();
    for (int column = 0; column < query.fieldCount(); ++column)
        if (query.fieldName(column) == QStringLiteral("时间"))
            return query.text(query.currentRow(), column);
    return QString();
}

// The year of the current totals line, else of the newest record, else this year.
int trendYear()
{
    const QString period = currentPeriod();
    if (period.size() >= 4)
        return period.left(4).toInt();
    return store::newestYear(DataModule2->ADOConnection1).value_or(QDate::currentDate().year());
}

// The period of the current totals line, or empty text after telling the
// user that there is none to report ("导出", "打印").
QString reportPeriod(const QString &caption, const QString &verb)
{
    const QString period = currentPeriod();
    if (period.isEmpty())
        ui::messageBox(caption,
                       QStringLiteral("没有可以%1的统计行：请先在右侧表格中选择一个日、月或年。").arg(verb),
                       QMessageBox::Ok, QMessageBox::Information);
    return period;
}

} // namespace

void TForm1::connectTrendTools()
{
    for (ui::LinkLabel *link : {ui->Label_qushitu, ui->Label_baobiao, ui->Label_dayin})
        link->setFontColor(palette().color(QPalette::Highlight));
    connect(ui->Label_qushitu, &ui::LinkLabel::clicked, this,
            ui::guard([this] { Label_qushituClick(ui->Label_qushitu); }));
    connect(ui->Label_baobiao, &ui::LinkLabel::clicked, this,
            ui::guard([this] { Label_baobiaoClick(ui->Label_baobiao); }));
    connect(ui->Label_dayin, &ui::LinkLabel::clicked, this,
            ui::guard([this] { Label_dayinClick(ui->Label_dayin); }));
}

// One window: the link brings it to the current line's year.
void TForm1::Label_qushituClick(QObject *)
{
    if (trendWindow_)
        trendWindow_->showYear(trendYear());
    else
        trendWindow_ = new TrendWindow(DataModule2->ADOConnection1, totals(), trendYear(), this);
    trendWindow_->show();
    trendWindow_->raise();
    trendWindow_->activateWindow();
}

void TForm1::Label_baobiaoClick(QObject *)
{
    const QString period = reportPeriod(kReportCaption, QStringLiteral("导出"));
    if (period.isEmpty())
        return;
    const QString path = ui::chooseSaveFile(this, kReportCaption, QStringLiteral("收支报表-%1.pdf").arg(period),
                                            QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    try {
        app::writeReportPdf(app::readReport(DataModule2->ADOConnection1, period), path);
    } catch (const store::Error &error) {
        ui::messageBox(kReportCaption, QStringLiteral("导出失败，没有写出文件。\n%1").arg(error.text()),
                       QMessageBox::Ok, QMessageBox::Critical);
    }
}

// The report is read once; the preview repaints it from that reading.
void TForm1::Label_dayinClick(QObject *)
{
    const QString period = reportPeriod(kPrintCaption, QStringLiteral("打印"));
    if (period.isEmpty())
        return;
    const app::Report report = app::readReport(DataModule2->ADOConnection1, period);
    ui::openPrintPreview(this, QStringLiteral("报表预览"), app::reportDocumentName(report), app::reportPageLayout(),
                         [report](QPrinter &printer) { app::paintReport(report, printer); });
}
