// The balance summary: the figures shown while the mouse is over "查看当前余额".
#include "recording_helpers.h"

#include "dates.h"
#include "program.h"

#include <QGroupBox>

using recording::control;
using recording::hoverBalanceLink;
using recording::textOf;
using testing::ProgramUnderTest;

namespace {

// Checks the balance summary that appears on hovering the balance link: which records it counts,
// how its amounts are written, that it hides again when the mouse leaves, and that a balance past
// the allowed range is refused. Each test builds a Summary, which logs in and saves an opening
// balance from kStart, then adds records through the recording helpers, hovers and reads the
// labels. Records dated on or before kStart are left out of the sums.
const QDate kStart(2024, 3, 1);

// Logged in, with the opening balance saved from kStart on.
struct Summary : ProgramUnderTest {
    explicit Summary(const QString &opening)
    {
        login();
        recording::saveOpeningBalance(*this, kStart, opening);
        // Saving the opening balance may leave message boxes behind; clearing them lets each test
        // count only the boxes raised by its own steps.
        dialogs.boxes.clear();
    }

    // GroupBox2 holds the figures and stays hidden until the link is hovered.
    bool panelShown() const { return control(*this, "GroupBox2")->isVisible(); }

    // Start date, opening amount, income, expense, balance.
    QStringList figures() const
    {
        return {textOf(*this, "Label42"), textOf(*this, "Label38"), textOf(*this, "Label36"),
                textOf(*this, "Label32"), textOf(*this, "Label37")};
    }
};

// The balance label carries a heading line above the amount and a unit after it, so expected
// balances are wrapped the same way; "7.5" becomes 当前余额, a line break, then 7.5元.
QString balanceText(const QString &number) { return QStringLiteral("当前余额\n%1元").arg(number); }

} // namespace

class BalanceTest : public QObject {
    Q_OBJECT
private slots:
    void countsOnlyRecordsAfterTheStartDate();
    void figures_data();
    void figures();
    void panelHidesWhenTheMouseLeaves();
    void newRecordCountsAtTheNextMovement();
    void balanceOutOfRange_data();
    void balanceOutOfRange();
};

void BalanceTest::countsOnlyRecordsAfterTheStartDate()
{
    Summary p(QStringLiteral("1000"));
    // The 50 on the start date and the 10 before it are left out, so income is 200, expense 80.5
    // and the balance 1000 + 200 − 80.5 = 1119.5.
    recording::addRecord(p, QStringLiteral("2024-03-01"), QStringLiteral("收"), QStringLiteral("50"));
    recording::addRecord(p, QStringLiteral("2024-03-02"), QStringLiteral("收"), QStringLiteral("200"));
    recording::addRecord(p, QStringLiteral("2024-03-03"), QStringLiteral("支"), QStringLiteral("80.5"));
    recording::addRecord(p, QStringLiteral("2024-02-28"), QStringLiteral("支"), QStringLiteral("10"));

    // The panel must be hidden before the hover, so the later check proves that the hover showed
    // it.
    QVERIFY(!p.panelShown());
    hoverBalanceLink(p);

    QVERIFY(p.panelShown());
    QCOMPARE(p.figures(), (QStringList{store::toShortDate(kStart), "1000", "200", "80.5", balanceText("1119.5")}));
    // A balance within range raises no message box.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void BalanceTest::figures_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QStringList>("records");  // "date direction amount"
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("balance");
    // Both records fall on or before the start date, so income and expense show as empty text
    // rather than 0, and the balance is the opening amount.
    QTest::newRow("nothing after the start date")
        << "1000" << QStringList{"2024-03-01 支 5", "2023-12-31 收 7"} << "" << "" << "1000";
    // 100 − 150.25 − 0.5 = −50.75: a negative balance is shown with its sign, not refused.
    QTest::newRow("expenses only, below zero")
        << "100" << QStringList{"2024-03-02 支 150.25", "2024-04-10 支 0.5"} << "" << "150.75" << "-50.75";
    // An opening entered as 2000.00 comes back as 2000.
    QTest::newRow("no trailing zeros") << "2000.00" << QStringList{} << "" << "" << "2000";
    // 0.1 + 0.2 must sum to exactly 0.3, and less 0.3 to exactly 0, which binary floating point
    // would not give.
    QTest::newRow("exact decimals")
        << "0" << QStringList{"2024-03-02 收 0.1", "2024-03-03 收 0.2", "2024-03-04 支 0.3"} << "0.3" << "0.3"
        << "0";
    // 123456789012.34 + 987654321098.76 = 1111111110111.10, shown with the trailing zero dropped.
    QTest::newRow("large amounts")
        << "123456789012.34" << QStringList{"2030-01-01 收 987654321098.76"} << "987654321098.76" << ""
        << "1111111110111.1";
}

void BalanceTest::figures()
{
    QFETCH(QString, opening);
    QFETCH(QStringList, records);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    QFETCH(QString, balance);
    Summary p(opening);
    // Each row is "date direction amount" split at single spaces, so no part may itself contain a
    // space.
    for (const QString &record : records) {
        const QStringList parts = record.split(u' ');
        recording::addRecord(p, parts[0], parts[1], parts[2]);
    }
    hoverBalanceLink(p);
    QCOMPARE(textOf(p, "Label36"), income);
    QCOMPARE(textOf(p, "Label32"), expense);
    QCOMPARE(textOf(p, "Label37"), balanceText(balance));
    QVERIFY(p.panelShown());
}

void BalanceTest::panelHidesWhenTheMouseLeaves()
{
    Summary p(QStringLiteral("10"));
    hoverBalanceLink(p);
    QVERIFY(p.panelShown());
    recording::moveMouseOff(control(p, "Label35"));
    QVERIFY(!p.panelShown());
    // Leaving the link hides the panel, but the balance label keeps its last text.
    QCOMPARE(textOf(p, "Label37"), balanceText("10"));
}

void BalanceTest::newRecordCountsAtTheNextMovement()
{
    Summary p(QStringLiteral("10"));
    hoverBalanceLink(p);
    QCOMPARE(textOf(p, "Label37"), balanceText("10"));
    recording::addRecord(p, QStringLiteral("2024-03-05"), QStringLiteral("支"), QStringLiteral("2.5"));
    // The figures are computed again on each hover: the new 2.5 expense gives 10 − 2.5 = 7.5.
    hoverBalanceLink(p);
    QCOMPARE(textOf(p, "Label32"), QStringLiteral("2.5"));
    QCOMPARE(textOf(p, "Label37"), balanceText("7.5"));
}

void BalanceTest::balanceOutOfRange_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("amount");
    // Each row starts at the edge of the allowed range: adding 0.0001 of income to the top
    // opening, or 0.0002 of expense to the bottom one, takes the balance past it.
    QTest::newRow("income past the top") << "922337203685477.5807" << "收" << "0.0001";
    QTest::newRow("expense past the bottom") << "-922337203685477.5807" << "支" << "0.0002";
}

// The balance is refused with the default error display, never shown wrapped.
void BalanceTest::balanceOutOfRange()
{
    QFETCH(QString, opening);
    QFETCH(QString, direction);
    QFETCH(QString, amount);
    Summary p(opening);
    recording::addRecord(p, QStringLiteral("2024-03-02"), direction, amount);
    // Boxes raised while the record was added are cleared, so the size check below sees only what
    // the hover raised.
    p.dialogs.boxes.clear();
    hoverBalanceLink(p);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QVERIFY2(p.dialogs.boxes.front().text.contains(QStringLiteral("金额合计超出范围")),
             qPrintable(p.dialogs.boxes.front().text));
    // A refused balance keeps the panel hidden.
    QVERIFY(!p.panelShown());
    // The opening's digits include 9s, so a 9 in the balance label would mean that a figure near
    // the limit, wrapped or not, reached the display.
    QVERIFY(!textOf(p, "Label37").contains(u'9'));
}

QLV_GUI_TEST_MAIN(BalanceTest)

#include "balance_test.moc"
