// The trend chart and the printable report of the statistics page.
#include "recording_helpers.h"
#include "reviewpages.h"

#include "linklabel.h"
#include "printing.h"
#include "report.h"
#include "savefile.h"
#include "trend.h"
#include "trendwindow.h"

#include <QBarSeries>
#include <QBarSet>
#include <QDir>
#include <QFileInfo>
#include <QLineSeries>
#include <QPageRanges>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using testing::ProgramUnderTest;

namespace {

// Logged in, with 1000 as the opening amount from 2024-03-15 on.
struct Ledger : ProgramUnderTest {
    // Boxes shown while saving the opening balance are dropped, so a test's checks on
    // dialogs.boxes count only its own.
    Ledger()
    {
        login();
        recording::saveOpeningBalance(*this, QDate(2024, 3, 15), QStringLiteral("1000"));
        dialogs.boxes.clear();
    }
    // category defaults to 其他, so the month cases and most tests leave it out.
    void add(const QString &date, const QString &direction, const QString &amount,
             const QString &category = QStringLiteral("其他"))
    {
        recording::addRecord(*this, date, direction, amount, category);
    }
    // The balance summary's figure as it reads now.
    QString panelBalance()
    {
        recording::hoverBalanceLink(*this);
        // Hovering fills the label; its second line, less its last character, is the figure,
        // compared as text with the chart's unitsText.
        return recording::textOf(*this, QStringLiteral("Label37")).section(u'\n', 1).chopped(1);
    }
};

struct Record {
    // category defaults to 其他; only the report records set their own.
    const char *date, *direction, *amount, *category = "其他";
};

// A month of 2024: its records, then the figures the chart must show.
struct MonthCase {
    int month;
    std::vector<Record> records;
    // Expected figures are texts as the chart gives them. For March: the 03-10 expense of 30 and
    // the 03-15 income of 500 count in the bars but not the balance, so income 500, expense 30 +
    // 200.5 = 230.5, net 500 − 230.5 = 269.5, and balance 1000 − 200.5 = 799.5. For January:
    // income 100, balance still 1000.
    const char *income, *expense, *net, *balance;
};

// Opening 1000 from 2024-03-15: records up to that day count in the bars
// but not in the balance.
const std::vector<MonthCase> kYear2024 = {
    {1, {{"2024-01-10", "收", "100"}}, "100", "0", "100", "1000"},
    {2, {}, "0", "0", "0", "1000"},
    {3, {{"2024-03-10", "支", "30"}, {"2024-03-15", "收", "500"}, {"2024-03-20", "支", "200.5"}},
     "500", "230.5", "269.5", "799.5"},
    {4, {}, "0", "0", "0", "799.5"},
    {5, {{"2024-05-02", "收", "0.1"}, {"2024-05-31", "收", "0.2"}}, "0.3", "0", "0.3", "799.8"},
    {6, {{"2024-06-30", "支", "50"}}, "0", "50", "-50", "749.8"},
    {7, {{"2024-07-01", "收", "0"}}, "0", "0", "0", "749.8"},
    {8, {}, "0", "0", "0", "749.8"},
    {9, {}, "0", "0", "0", "749.8"},
    {10, {}, "0", "0", "0", "749.8"},
    {11, {{"2024-11-11", "支", "1000"}, {"2024-11-12", "收", "1000"}}, "1000", "1000", "0", "749.8"},
    {12, {{"2024-12-31", "支", "749.8"}}, "0", "749.8", "-749.8", "0"},
};

// Clicks the trend link on the page and returns the first TrendWindow under the main window, or
// nullptr when none was made.
TrendWindow *openTrend(const ProgramUnderTest &p)
{
    QTest::mouseClick(review::control(p, "Label_qushitu"), Qt::LeftButton);
    return p.program.form1->findChild<TrendWindow *>();
}

// The chart holds line series as well; this returns the first bar series, or nullptr when there is
// none.
QBarSeries *barsOf(ui::TrendChart *chart)
{
    for (QAbstractSeries *series : chart->chart()->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            return bars;
    return nullptr;
}

// The save dialog answers with a path; every report caption is recorded.
class SaveAs {
public:
    // The chooser records "caption|suggested" for every call and answers with the same path each
    // time.
    explicit SaveAs(const QString &path)
    {
        ui::setSaveFileChooser([this, path](const QString &caption, const QString &suggested, const QString &) {
            asked << caption + u'|' + suggested;
            return path;
        });
    }
    // Clearing the chooser on destruction keeps a later test from getting this path.
    ~SaveAs() { ui::setSaveFileChooser({}); }
    QStringList asked;
};

// The print dialog chooses a PDF file as the printer and is confirmed or cancelled.
class PrintTo : public ui::PrintDialogSeam {
public:
    // Installs itself as the print dialog seam for its lifetime; an empty pages value leaves no
    // page range set.
    PrintTo(const QString &path, bool confirmed, const QPageRanges &pages = {})
        : path_(path), confirmed_(confirmed), pages_(pages)
    {
        ui::setPrintDialogSeam(this);
    }
    ~PrintTo() override { ui::setPrintDialogSeam(nullptr); }
    bool confirm(QPrinter &printer, QWidget *parent) override
    {
        // A dialog asked without a parent records an empty title.
        asked << (parent ? parent->windowTitle() : QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        printer.setPageRanges(pages_);
        return confirmed_;
    }
    QStringList asked; // the title of the window each dialog was asked from

private:
    QString path_;
    bool confirmed_;
    QPageRanges pages_;
};

// A run that is still going after 30 seconds, or that exits non-zero, gives a marker text instead
// of output, which pageCount's pattern cannot match.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Finds the "Pages:" line of pdfinfo's output; -1 when the tool failed or printed no such line.
int pageCount(const QString &pdf)
{
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The text of the PDF, whitespace runs made single spaces, line by line.
QStringList pdfLines(const QString &pdf)
{
    // -layout keeps columns on one line, and "-" sends the text to standard output; simplified
    // turns "餐饮    20元" into "餐饮 20元".
    QStringList lines;
    for (const QString &line : run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                   .split(u'\n'))
        lines << line.simplified();
    return lines;
}

// Expenses in May and June 2024 in three categories, one income in May.
void addReportRecords(Ledger &p)
{
    // May expenses: 餐饮 10 + 10 = 20, 交通 7, 其他 3, total 30; June adds 餐饮 0.25.
    for (const Record &record : std::vector<Record>{{"2024-05-01", "支", "10", "餐饮"},
                                                    {"2024-05-02", "支", "7", "交通"},
                                                    {"2024-05-09", "支", "10", "餐饮"},
                                                    {"2024-05-10", "支", "3", "其他"},
                                                    {"2024-06-01", "支", "0.25", "餐饮"}})
        p.add(QString::fromUtf8(record.date), QString::fromUtf8(record.direction), QString::fromUtf8(record.amount),
              QString::fromUtf8(record.category));
    p.add(QStringLiteral("2024-05-25"), QStringLiteral("收"), QStringLiteral("8000.5"), QStringLiteral("工资"));
}

// Shows the totals by day, month or year and makes the period's expense line current.
void chooseTotalsLine(const ProgramUnderTest &p, const QString &button, const QString &period)
{
    // The totals buttons are on the statistics tab, so it is shown first.
    review::showTab(p, "TabSheet3");
    // review::control takes a C string, hence the Latin-1 conversion of the button's name.
    QTest::mouseClick(review::control(p, button.toLatin1().constData()), Qt::LeftButton);
    review::clickTotalsLine(p, period, QStringLiteral("支"));
}

// Clicks the print link and returns the first preview dialog under the main window, or nullptr.
QPrintPreviewDialog *openPreview(const ProgramUnderTest &p)
{
    QTest::mouseClick(review::control(p, "Label_dayin"), Qt::LeftButton);
    return p.program.form1->findChild<QPrintPreviewDialog *>();
}

} // namespace

class TrendsTest : public QObject {
    Q_OBJECT
private slots:
    void yearSeriesAgreeWithTheBalanceSummary();
    void windowStepsYearsAndSaysWhenEmpty();
    void extremeAmountsShowExactly();
    void reportReadsBackAsWritten_data();
    void reportReadsBackAsWritten();
    void unwritableReportTarget_data();
    void unwritableReportTarget();
    void printPreviewMatchesTheExport_data();
    void printPreviewMatchesTheExport();
    void cancelledPrintDialogPrintsNothing();
    void printsThePagesChosen();
};

// Records go in month by month; after each month the balance summary's
// figure is what the chart's balance line must show at that month's end.
void TrendsTest::yearSeriesAgreeWithTheBalanceSummary()
{
    Ledger p;
    // Income of 7 on the last day of 2023, before the opening date: it shows in 2023's December
    // bars but leaves every balance at 1000.
    p.add(QStringLiteral("2023-12-31"), QStringLiteral("收"), QStringLiteral("7"));
    QStringList panel;
    // After each month's records the summary is read once, so panel[i] is the balance at the end
    // of month i + 1.
    for (const MonthCase &month : kYear2024) {
        for (const Record &record : month.records)
            p.add(QString::fromUtf8(record.date), QString::fromUtf8(record.direction), QString::fromUtf8(record.amount));
        panel << p.panelBalance();
    }
    // A record after the year under test must not change 2024's figures; it makes January 2025's
    // balance 0 − 1 = -1.
    p.add(QStringLiteral("2025-01-01"), QStringLiteral("支"), QStringLiteral("1"));

    const store::YearTrend trend = store::yearTrend(DataModule2->ADOConnection1, 2024);
    QVERIFY(trend.hasRecords);
    for (const MonthCase &month : kYear2024) {
        // months is zero-based: month 1 is index 0.
        const store::MonthFigures &figures = trend.months[size_t(month.month - 1)];
        // Income and expense are shown by their own text form, net and balance through unitsText,
        // as the expected texts are written.
        const QStringList shown = {figures.income.toString(), figures.expense.toString(), store::unitsText(figures.net),
                                   store::unitsText(figures.balance)};
        const QStringList expected = {QString::fromUtf8(month.income), QString::fromUtf8(month.expense),
                                      QString::fromUtf8(month.net), QString::fromUtf8(month.balance)};
        QCOMPARE(shown, expected);
        // The chart's balance for the month must match the summary read after that month's records
        // went in.
        QCOMPARE(shown[3], panel[month.month - 1]);
    }
    // The year before: only a record before the opening date, so the balance stays at the opening amount.
    const store::YearTrend before = store::yearTrend(DataModule2->ADOConnection1, 2023);
    QVERIFY(before.hasRecords);
    QCOMPARE(before.months[11].income.toString(), QStringLiteral("7"));
    for (const store::MonthFigures &figures : before.months)
        QCOMPARE(store::unitsText(figures.balance), QStringLiteral("1000"));
    QCOMPARE(store::unitsText(store::yearTrend(DataModule2->ADOConnection1, 2025).months[0].balance),
             QStringLiteral("-1"));
}

void TrendsTest::windowStepsYearsAndSaysWhenEmpty()
{
    Ledger p;
    // May 2024: income 40, expense 12.5, net 27.5. The 2023 record is before the 2024-03-15
    // opening date, so April's balance stays 1000 and December's is 1000 + 27.5 = 1027.5.
    p.add(QStringLiteral("2023-06-01"), QStringLiteral("收"), QStringLiteral("10"));
    p.add(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("12.5"));
    p.add(QStringLiteral("2024-05-20"), QStringLiteral("收"), QStringLiteral("40"));
    review::showTab(p, "TabSheet3");
    // The newest month is the current line: its year opens.
    TrendWindow *window = openTrend(p);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("收支趋势图"));
    QCOMPARE(window->year(), 2024);
    ui::TrendChart *chart = window->chart();
    QVERIFY(!chart->showsNoData());
    // Index 4 is May, index 0 January.
    QCOMPARE(chart->incomeBars()->at(4), 40.0);
    QCOMPARE(chart->expenseBars()->at(4), 12.5);
    QCOMPARE(chart->incomeBars()->at(0), 0.0);
    QCOMPARE(chart->netLine()->at(4).y(), 27.5);
    // Opening 1000 from 2024-03-15; the record of 2023 came before it.
    QCOMPARE(chart->balanceLine()->at(3).y(), 1000.0);
    QCOMPARE(chart->balanceLine()->at(11).y(), 1027.5);

    auto *previous = window->findChild<QPushButton *>(QStringLiteral("PreviousYear"));
    auto *next = window->findChild<QPushButton *>(QStringLiteral("NextYear"));
    QCOMPARE(previous->text(), QStringLiteral("上一年"));
    QCOMPARE(next->text(), QStringLiteral("下一年"));
    // Stepping back shows 2023, with the June income of 10 at index 5.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(window->year(), 2023);
    QCOMPARE(chart->incomeBars()->at(5), 10.0);
    QVERIFY(!chart->showsNoData());
    // 2022 has no records: the chart says so and its bars fall back to 0.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(window->year(), 2022);
    QVERIFY(chart->showsNoData());
    QCOMPARE(chart->incomeBars()->at(5), 0.0);

    // A year line chosen on the page opens its year; the window is the same one.
    QTest::mouseClick(review::control(p, "Button20"), Qt::LeftButton);
    review::clickTotalsLine(p, QStringLiteral("2023"), QStringLiteral("收"));
    // A second click reuses the open window and moves it to the chosen year.
    QCOMPARE(openTrend(p), window);
    QCOMPARE(window->year(), 2023);

    // A record entered meanwhile shows once the page reads its totals again.
    p.add(QStringLiteral("2023-02-02"), QStringLiteral("支"), QStringLiteral("3"));
    // Leaving the tab and coming back makes the page reread its totals; the February 2023 expense
    // of 3 then shows at index 1.
    review::showTab(p, "TabSheet2");
    review::showTab(p, "TabSheet3");
    QCOMPARE(chart->expenseBars()->at(1), 3.0);
    // No message box may come up at any point in these steps.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

// Sums at the ends of the range: the bars carry them exactly in their
// tooltips, and the net and balance, beyond one amount's range, too.
void TrendsTest::extremeAmountsShowExactly()
{
    Ledger p;
    // Two incomes on one day sum to 922337203685477.5807; the expenses are entered as negative
    // amounts of the same size.
    for (const char *amount : {"922337203685477", "0.5807"})
        recording::addRecord(p, QStringLiteral("2026-02-10"), QStringLiteral("收"), QString::fromUtf8(amount));
    for (const char *amount : {"-922337203685477", "-0.5807"})
        recording::addRecord(p, QStringLiteral("2026-02-11"), QStringLiteral("支"), QString::fromUtf8(amount));
    review::showTab(p, "TabSheet3");
    TrendWindow *window = openTrend(p);
    QVERIFY(window);
    QCOMPARE(window->year(), 2026);
    ui::TrendChart *chart = window->chart();
    QBarSeries *bars = barsOf(chart);
    QVERIFY(bars);
    // Bar index 1 is February; the hover text is read back from the chart.
    emit bars->hovered(true, 1, chart->incomeBars());
    QCOMPARE(chart->shownHover(), QStringLiteral("2026年2月 收入：922337203685477.5807元"));
    emit bars->hovered(true, 1, chart->expenseBars());
    QCOMPARE(chart->shownHover(), QStringLiteral("2026年2月 支出：-922337203685477.5807元"));
    // A hover ending clears the shown text.
    emit bars->hovered(false, 1, chart->expenseBars());
    QVERIFY(chart->shownHover().isEmpty());
    // Net = 922337203685477.5807 − (−922337203685477.5807) = 1844674407370955.1614, and December's
    // balance adds the opening 1000: 1844674407371955.1614.
    emit chart->netLine()->hovered(QPointF(1, 0), true);
    QCOMPARE(chart->shownHover(), QStringLiteral("2026年2月 净额：1844674407370955.1614元"));
    QCOMPARE(chart->hoverText(chart->balanceLine(), 11), QStringLiteral("2026年12月 月末余额：1844674407371955.1614元"));
    // QCOMPARE on doubles is fuzzy, so this checks only that the bar carries the sum as a number.
    QCOMPARE(chart->incomeBars()->at(1), 922337203685477.5807);
}

void TrendsTest::reportReadsBackAsWritten_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("rows"); // the lines the report must hold, spaces made single
    // 2024-05: expense 餐饮 10 + 10, 交通 7, 其他 3 (the tenth left over goes to the largest
    // remainder), income 工资 8000.5; 餐饮 0.25 on a day of June; opening 1000 from 2024-03-15.
    QTest::newRow("month") << "2024-05" << "Button19" << 2
                           << QStringList{"收支报表：2024-05", "收入合计 8000.5元", "支出合计 30元",
                                          "结余（收入−支出） 7970.5元", "期末余额 8970.5元",
                                          "工资 8000.5元 100.0%", "餐饮 20元 66.7%", "交通 7元 23.3%",
                                          "其他 3元 10.0%"};
    // For the year, the 0.25 of June joins 餐饮: 20.25 / 30.25 ≈ 66.94% → 67.0%, 7 / 30.25 ≈ 23.14%
    // → 23.1%, 3 / 30.25 ≈ 9.92% → 9.9%. Balance is 1000 + 8000.5 − 30.25 = 8970.25.
    QTest::newRow("year") << "2024" << "Button20" << 3
                          << QStringList{"收支报表：2024", "收入合计 8000.5元", "支出合计 30.25元",
                                         "结余（收入−支出） 7970.25元", "期末余额 8970.25元",
                                         "工资 8000.5元 100.0%", "餐饮 20.25元 67.0%", "交通 7元 23.1%",
                                         "其他 3元 9.9%"};
    // For 2024-06-01 only the 0.25 expense falls in the day; the end balance is the same 8970.25
    // as for the year.
    QTest::newRow("day") << "2024-06-01" << "Button18" << 2
                         << QStringList{"收支报表：2024-06-01", "收入合计 0元", "支出合计 0.25元",
                                        "期末余额 8970.25元", "餐饮 0.25元 100.0%", "没有数据"};
}

void TrendsTest::reportReadsBackAsWritten()
{
    QFETCH(QString, period);
    QFETCH(QString, button);
    QFETCH(int, pages);
    QFETCH(QStringList, rows);
    Ledger p;
    addReportRecords(p);
    chooseTotalsLine(p, button, period);

    const QString pdf = QDir(p.folder.path()).filePath(QStringLiteral("报表.pdf"));
    // The save chooser must be in place before the export link is clicked.
    SaveAs save(pdf);
    QTest::mouseClick(review::control(p, "Label_baobiao"), Qt::LeftButton);
    // Exactly one save dialog was asked, with the report caption and a file name built from the
    // period.
    QCOMPARE(save.asked, QStringList{QStringLiteral("导出报表|收支报表-%1.pdf").arg(period)});
    // On failure the message shows the texts of any boxes that came up.
    QVERIFY2(p.dialogs.boxes.isEmpty(), qPrintable(p.dialogs.texts().join(u'\n')));
    QCOMPARE(pageCount(pdf), pages);
    const QStringList lines = pdfLines(pdf);
    for (const QString &row : rows)
        QVERIFY2(lines.contains(row), qPrintable(row + QStringLiteral(" not in:\n") + lines.join(u'\n')));
    // The report names the folder that holds the ledger, by its absolute path.
    QVERIFY(lines.contains(QStringLiteral("账本文件夹：%1").arg(QFileInfo(p.folder.ledgerPath()).absolutePath())));
    // Every page carries a footer with today's date, its own number and the total, e.g. "第 2 页，共 3
    // 页".
    for (int page = 1; page <= pages; ++page)
        QVERIFY(lines.contains(QStringLiteral("制表日期：%1 第 %2 页，共 %3 页")
                                   .arg(QDate::currentDate().toString(Qt::ISODate))
                                   .arg(page)
                                   .arg(pages)));
}

void TrendsTest::unwritableReportTarget_data()
{
    QTest::addColumn<QString>("target"); // below the test's folder
    QTest::newRow("missing folder") << "no-such-folder/report.pdf";
    QTest::newRow("a folder by that name") << "taken.pdf";
}

void TrendsTest::unwritableReportTarget()
{
    QFETCH(QString, target);
    Ledger p;
    p.add(QStringLiteral("2024-05-01"), QStringLiteral("支"), QStringLiteral("10"));
    // Makes a folder named taken.pdf for the second row. The listing is taken after this, so it is
    // the state the export must leave unchanged.
    QVERIFY(QDir(p.folder.path()).mkdir(QStringLiteral("taken.pdf")));
    const QStringList before = QDir(p.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    review::showTab(p, "TabSheet3");
    const QString path = QDir(p.folder.path()).filePath(target);
    SaveAs save(path);
    QTest::mouseClick(review::control(p, "Label_baobiao"), Qt::LeftButton);
    // The failure is told in exactly one critical box; its text begins with the target path.
    QCOMPARE(p.dialogs.boxes.size(), 1);
    const ui::Box box = p.dialogs.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("导出报表"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("导出失败，没有写出文件。\n不能写入文件“%1”：").arg(path)),
             qPrintable(box.text));
    // Neither row may leave a file at the target, nor any other new entry in the test's folder.
    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(QDir(p.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TrendsTest::printPreviewMatchesTheExport_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pages");
    QTest::newRow("month") << "2024-05" << "Button19" << 2;
    QTest::newRow("year") << "2024" << "Button20" << 3;
}

// The preview shows the exported report's pages, and what it prints reads
// back as the exported file does.
void TrendsTest::printPreviewMatchesTheExport()
{
    QFETCH(QString, period);
    QFETCH(QString, button);
    QFETCH(int, pages);
    Ledger p;
    addReportRecords(p);
    chooseTotalsLine(p, button, period);
    const QDir folder(p.folder.path());
    const QString exported = folder.filePath(QStringLiteral("导出.pdf"));
    {
        SaveAs save(exported);
        QTest::mouseClick(review::control(p, "Label_baobiao"), Qt::LeftButton);
    }
    QCOMPARE(pageCount(exported), pages);

    // The link sits below "导出报表…" in the same style, on no other control.
    auto *link = review::control<ui::LinkLabel>(p, "Label_dayin");
    QCOMPARE(link->text(), QStringLiteral("打印报表…"));
    auto *exportLink = review::control<ui::LinkLabel>(p, "Label_baobiao");
    QCOMPARE(link->fontColor(), exportLink->fontColor());
    QCOMPARE(link->font(), exportLink->font());
    QCOMPARE(link->x(), exportLink->x());
    QCOMPARE(link->size(), exportLink->size());
    // Only visible direct children of the link's parent are checked for overlap; a failure names
    // the control that overlaps.
    for (QWidget *other : link->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != link && other->isVisible())
            QVERIFY2(!other->geometry().intersects(link->geometry()), qPrintable(other->objectName()));

    const QString printed = folder.filePath(QStringLiteral("打印.pdf"));
    PrintTo print(printed, true);
    // A QPointer, because the preview is checked later to see whether it has gone away after
    // printing.
    const QPointer<QPrintPreviewDialog> preview = openPreview(p);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("报表预览"));
    auto *shown = preview->findChild<QPrintPreviewWidget *>();
    QVERIFY(shown);
    QCOMPARE(shown->pageCount(), pages);
    // Opening the preview alone must not ask for the print dialog.
    QVERIFY(print.asked.isEmpty());

    QAction *printAction = ui::printAction(preview);
    QVERIFY(printAction);
    printAction->trigger();
    // The print dialog is asked once, from the preview window.
    QCOMPARE(print.asked, QStringList{QStringLiteral("报表预览")});
    QVERIFY2(p.dialogs.boxes.isEmpty(), qPrintable(p.dialogs.texts().join(u'\n')));
    // Waits until the preview has been destroyed after a confirmed print.
    QTRY_VERIFY(!preview);
    QCOMPARE(pageCount(printed), pages);
    const QStringList lines = pdfLines(printed);
    QVERIFY(lines.contains(QStringLiteral("收支报表：%1").arg(period)));
    // The printed text must match the exported file's line for line.
    QCOMPARE(lines, pdfLines(exported));
}

void TrendsTest::cancelledPrintDialogPrintsNothing()
{
    Ledger p;
    addReportRecords(p);
    chooseTotalsLine(p, QStringLiteral("Button19"), QStringLiteral("2024-05"));
    const QString printed = QDir(p.folder.path()).filePath(QStringLiteral("打印.pdf"));
    // The print dialog is cancelled: no file may be written, and the preview stays open.
    PrintTo print(printed, false);
    QPrintPreviewDialog *preview = openPreview(p);
    QVERIFY(preview);
    ui::printAction(preview)->trigger();
    QCOMPARE(print.asked.size(), 1);
    QVERIFY(!QFileInfo::exists(printed));
    QVERIFY(preview->isVisible());
    QVERIFY(p.dialogs.boxes.isEmpty());
    // Closed here, since the test ends with it still showing.
    preview->close();
}

// Pages 1 and 3 of a year's report: its footers still count all three.
void TrendsTest::printsThePagesChosen()
{
    Ledger p;
    addReportRecords(p);
    chooseTotalsLine(p, QStringLiteral("Button20"), QStringLiteral("2024"));
    const QString printed = QDir(p.folder.path()).filePath(QStringLiteral("打印.pdf"));
    QPageRanges chosen;
    // QPageRanges numbers pages from 1: pages 1 and 3 of the year's three.
    chosen.addPage(1);
    chosen.addPage(3);
    PrintTo print(printed, true, chosen);
    ui::printAction(openPreview(p))->trigger();
    QCOMPARE(pageCount(printed), 2);
    const QStringList lines = pdfLines(printed);
    QVERIFY(lines.contains(QStringLiteral("收支报表：2024")));
    // Footer lines are picked out by their prefix, in page order.
    QStringList footers = lines.filter(QStringLiteral("制表日期："));
    QCOMPARE(footers.size(), 2);
    QVERIFY2(footers[0].endsWith(QStringLiteral("第 1 页，共 3 页")), qPrintable(footers[0]));
    QVERIFY2(footers[1].endsWith(QStringLiteral("第 3 页，共 3 页")), qPrintable(footers[1]));
}

// Builds the application as the program does, then runs every slot above.
QLV_GUI_TEST_MAIN(TrendsTest)
#include "trends_test.moc"
