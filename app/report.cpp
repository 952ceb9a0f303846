#include "report.h"

#include "chart.h"
#include "connection.h"
#include "error.h"
#include "look.h"
#include "trendchart.h"
#include "trendwindow.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLegend>
#include <QPagedPaintDevice>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace app {

namespace {

// Text in a PDF must read back as the characters written. Qt names each
// embedded glyph by the first character the font maps to it, and the Noto
// CJK fonts share glyphs between ideographs and the Kangxi radicals (支 and
// ⽀), so the report prefers a CJK font without shared glyphs.
QString reportFamily()
{
    const QString droid = QStringLiteral("Droid Sans Fallback");
    return QFontDatabase::hasFamily(droid) ? droid : ui::windowFont().family();
}

// The report is laid out in points, so a font's size in points is its pixel size there.
QFont reportFont(int points, bool bold = false)
{
    QFont font(reportFamily());
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

QString yuan(const QString &amount) { return amount + QStringLiteral("元"); }

// Page geometry in points (1/72 inch), inside the margins.
constexpr double kPageWidth = 595.0 - 2 * 42.5;
constexpr double kPageHeight = 842.0 - 2 * 42.5;
constexpr double kFooter = 24.0;
constexpr double kRow = 18.0;

using Paint = std::function<void(QPainter &)>;

// Lays out the report top to bottom into pages of painting steps; the pages
// are painted once all are known, so each footer can say how many there are.
class Pages {
public:
    Pages() { newPage(); }

    // Room left on the page; a block that does not fit starts a new page.
    void need(double height)
    {
        if (y_ + height > kPageHeight - kFooter && y_ > 0)
            newPage();
    }
    void newPage()
    {
        pages_.emplace_back();
        y_ = 0;
    }
    // Adds a block of that height at the current place.
    void add(double height, const std::function<void(QPainter &, double top)> &paint)
    {
        need(height);
        const double top = y_;
        pages_.back().push_back([paint, top](QPainter &painter) { paint(painter, top); });
        y_ += height;
    }
    void skip(double height) { y_ += height; }
    const std::vector<std::vector<Paint>> &all() const { return pages_; }

private:
    std::vector<std::vector<Paint>> pages_;
    double y_ = 0;
};

void textLine(Pages &pages, const QString &text, const QFont &font, double height,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    pages.add(height, [=](QPainter &painter, double top) {
        painter.setFont(font);
        painter.drawText(QRectF(0, top, kPageWidth, height), int(alignment | Qt::AlignVCenter), text);
    });
}

// A row of cells: each (text, share of the width, alignment).
struct Cell {
    QString text;
    double width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

void tableRow(Pages &pages, const std::vector<Cell> &cells, bool heading)
{
    pages.add(kRow, [=](QPainter &painter, double top) {
        painter.setFont(reportFont(10, heading));
        double x = 0;
        for (const Cell &cell : cells) {
            const QRectF box(x, top, cell.width * kPageWidth, kRow);
            painter.drawText(box.adjusted(4, 0, -4, 0), int(cell.alignment | Qt::AlignVCenter),
                             painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, int(box.width() - 8)));
            x += box.width();
        }
        painter.setPen(QPen(heading ? Qt::black : Qt::lightGray, heading ? 0.8 : 0.4));
        painter.drawLine(QPointF(0, top + kRow), QPointF(kPageWidth, top + kRow));
        painter.setPen(Qt::black);
    });
}

void totalsTable(Pages &pages, const store::PeriodFigures &figures)
{
    const std::vector<std::pair<QString, QString>> totals = {
        {QStringLiteral("收入合计"), figures.income.toString()},
        {QStringLiteral("支出合计"), figures.expense.toString()},
        {QStringLiteral("结余（收入−支出）"), store::unitsText(figures.net)},
        {QStringLiteral("期末余额"), store::unitsText(figures.balance)},
    };
    for (const auto &[name, amount] : totals)
        tableRow(pages, {{name, 0.5}, {yuan(amount), 0.5, Qt::AlignRight}}, false);
}

std::vector<qint64> amountsOf(const std::vector<store::CategoryAmount> &parts)
{
    std::vector<qint64> amounts;
    for (const store::CategoryAmount &part : parts)
        amounts.push_back(part.amount.units());
    return amounts;
}

// The shares are the donut's own, so the report and the chart agree to the tenth.
void breakdownTable(Pages &pages, const QString &title, const std::vector<store::CategoryAmount> &parts)
{
    pages.need(3 * kRow);
    pages.skip(10);
    textLine(pages, title, reportFont(12, true), 22);
    if (parts.empty()) {
        textLine(pages, QStringLiteral("没有数据"), reportFont(10), kRow);
        return;
    }
    tableRow(pages, {{QStringLiteral("项目"), 0.5}, {QStringLiteral("金额"), 0.3, Qt::AlignRight},
                     {QStringLiteral("占比"), 0.2, Qt::AlignRight}},
             true);
    const std::vector<int> tenths = ui::DonutChart::tenthsOfPercent(amountsOf(parts));
    for (size_t i = 0; i < parts.size(); ++i)
        tableRow(pages, {{parts[i].name, 0.5}, {yuan(parts[i].amount.toString()), 0.3, Qt::AlignRight},
                         {ui::DonutChart::percentText(tenths[i]), 0.2, Qt::AlignRight}},
                 false);
}

// Chart texts take the report's font too, so that they read back as written.
void useReportFont(QChart *chart)
{
    chart->setTitleFont(reportFont(12, true));
    chart->legend()->setFont(reportFont(9));
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsFont(reportFont(8));
        axis->setTitleFont(reportFont(9));
    }
    for (QAbstractSeries *series : chart->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            for (QPieSlice *slice : pie->slices())
                slice->setLabelFont(reportFont(8));
}

// A chart widget drawn into a block of the page; it is made and laid out
// off screen when the page is painted.
void chartBlock(Pages &pages, double height, const std::function<QChartView *()> &make)
{
    pages.add(height, [=](QPainter &painter, double top) {
        std::unique_ptr<QChartView> view(make());
        useReportFont(view->chart());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(int(kPageWidth * 1.5), int(height * 1.5));
        view->show();
        QCoreApplication::sendPostedEvents();
        view->render(&painter, QRectF(0, top, kPageWidth, height));
    });
}

void donut(Pages &pages, double height, const QString &title, const std::vector<store::CategoryAmount> &parts,
           ui::DonutChart::Palette palette)
{
    std::vector<ui::DonutChart::Part> shown;
    for (const store::CategoryAmount &part : parts)
        shown.push_back({part.name, part.amount.units()});
    chartBlock(pages, height, [=] {
        auto *chart = new ui::DonutChart;
        chart->showParts(title, shown, palette);
        return chart;
    });
}

Pages layOut(const Report &report)
{
    const store::PeriodFigures &figures = report.figures;
    Pages pages;
    textLine(pages, QStringLiteral("收支报表：%1").arg(figures.period), reportFont(18, true), 34, Qt::AlignHCenter);
    textLine(pages, QStringLiteral("账本文件夹：%1").arg(report.folder), reportFont(10), kRow);
    pages.skip(8);
    textLine(pages, QStringLiteral("收支合计"), reportFont(12, true), 22);
    totalsTable(pages, figures);
    breakdownTable(pages, QStringLiteral("收入分类统计"), figures.incomeParts);
    breakdownTable(pages, QStringLiteral("支出分类统计"), figures.expenseParts);

    pages.newPage();
    const double half = (kPageHeight - kFooter) / 2;
    donut(pages, half, QStringLiteral("%1 收入分类").arg(figures.period), figures.incomeParts,
          ui::DonutChart::Palette::Cool);
    donut(pages, half, QStringLiteral("%1 支出分类").arg(figures.period), figures.expenseParts,
          ui::DonutChart::Palette::Warm);
    if (report.trend) {
        pages.newPage();
        const store::YearTrend trend = *report.trend;
        chartBlock(pages, half, [trend] {
            auto *chart = new ui::TrendChart;
            chart->showYear(trend.year, chartYear(trend), trend.hasRecords);
            return chart;
        });
    }
    return pages;
}

void footer(QPainter &painter, const Report &report, int page, int count)
{
    painter.setFont(reportFont(9));
    const QRectF line(0, kPageHeight - kFooter + 8, kPageWidth, kFooter - 8);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("制表日期：%1").arg(report.made.toString(Qt::ISODate)));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(count));
}

} // namespace

Report readReport(store::Connection &connection, const QString &period)
{
    Report report;
    report.figures = store::periodFigures(connection, period);
    report.folder = QFileInfo(connection.path()).absolutePath();
    report.made = QDate::currentDate();
    if (period.size() == 4)
        report.trend = store::yearTrend(connection, period.toInt());
    return report;
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QString reportDocumentName(const Report &report)
{
    return QStringLiteral("收支报表 %1").arg(report.figures.period);
}

void paintReport(const Report &report, QPagedPaintDevice &device)
{
    const Pages pages = layOut(report);
    QPainter painter(&device);
    // Lay out in points whatever the device's resolution; a smaller printable
    // area than the report's own (another paper, wider margins) shrinks it.
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    const double fit = std::min({1.0, area.width() / kPageWidth, area.height() / kPageHeight});
    const double scale = device.logicalDpiX() / 72.0 * fit;
    const QPageRanges ranges = device.pageRanges();
    const int count = int(pages.all().size());
    bool first = true;
    for (int page = 0; page < count; ++page) {
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        if (!first)
            device.newPage();
        first = false;
        painter.resetTransform();
        painter.scale(scale, scale);
        for (const Paint &paint : pages.all()[size_t(page)])
            paint(painter);
        footer(painter, report, page + 1, count);
    }
}

void writeReportPdf(const Report &report, const QString &path)
{
    QSaveFile file(path);
    const auto fail = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw store::Error(QStringLiteral("不能写入文件“%1”：%2").arg(path, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(reportPageLayout());
        writer.setResolution(300);
        writer.setTitle(reportDocumentName(report));
        writer.setCreator(QStringLiteral("Qelvo"));
        paintReport(report, writer);
    }
    if (!file.commit())
        fail();
}

} // namespace app
