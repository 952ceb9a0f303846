// The bill import sub-page driven by its controls: choosing a file, what the
// page found, changes that the preview follows, the import and its message,
// duplicates, cancel and refusals.
#include "harness.h"

#include "backupfolder.h"
#include "billtext.h"
#include "opendialog.h"
#include "pagecontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using testing::ProgramUnderTest;
using testing::ScriptedOpenDialog;

namespace {

// Drives the bill import tab through its widgets as a user would. BillPage logs in, opens the tab
// and queues answers for the scripted open-file dialog, so choose() both picks a file and runs the
// read. Each test then reads the preview model, the counts label, the message boxes and the ledger
// itself, which it queries in insertion order through kRecords. A digest of the ledger file and an
// empty backup folder show when nothing was written. The reader program is set on each
// construction; the hanging-reader test swaps it for a script and then puts it back.
const QString kRecords = QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi order by 编号");
QString fixture(const char *name) { return QStringLiteral(QLV_FIXTURES "/bills/") + QString::fromUtf8(name); }
QString s(const char *text) { return QString::fromUtf8(text); }

// Holds the program under test and the dialog script; p is built before the constructor body runs,
// so login and showing the tab act on a ready program.
struct BillPage {
    BillPage()
    {
        store::setReaderProgram(QStringLiteral(QLV_READER));
        p.login();
        ui::showPage(find("TabSheet_zhangdan"));
    }

    template <typename T = QWidget> T *find(const char *name) const { return testing::child<T>(p, name); }
    QComboBox *combo(const char *name) const { return find<QComboBox>(name); }
    QPushButton *importButton() const { return find<QPushButton>("Button_zhangdanImport"); }
    QAbstractItemModel *preview() const { return find<QTableView>("TableView_zhangdanPreview")->model(); }
    QString counts() const { return find<QLabel>("Label_zhangdanCounts")->text(); }

    // The answer is queued before the click because the click opens the dialog at once;
    // std::nullopt plays a user who closes the dialog without choosing a file.
    void choose(const std::optional<QString> &path)
    {
        openDialog.answers << path;
        find<QPushButton>("Button_zhangdanChoose")->click();
    }
    // Column "outcome" of the preview, row by row.
    QStringList outcomes() const
    {
        QStringList out;
        // Column 1 of the preview holds each row's outcome: new record, or skipped or invalid with
        // a reason.
        for (int row = 0; row < preview()->rowCount(); ++row)
            out << preview()->index(row, 1).data().toString();
        return out;
    }
    QString cell(int row, int column) const { return preview()->index(row, column).data().toString(); }
    QList<QStringList> records() const { return testing::rows(p.folder.ledgerPath(), kRecords); }
    QByteArray ledgerHash() const { return testing::fileDigest(p.folder.ledgerPath()); }
    // value() gives an empty string when no box was shown, so checks on the last box fail instead
    // of reading past the list.
    QString lastBox() const { return p.dialogs.texts().value(p.dialogs.texts().size() - 1); }

    ProgramUnderTest p;
    ScriptedOpenDialog openDialog;
};

// The completion message with the counts of imported, duplicate and not imported, skipped and
// invalid rows; importedText(3, 0, 2, 0) is the message for the bank bill.
QString importedText(int imported, int duplicates, int skipped, int invalid)
{
    return QStringLiteral("账单导入完成：导入 %1 条记录，重复记录未导入 %2 条，跳过 %3 行，无效 %4 行。")
        .arg(imported).arg(duplicates).arg(skipped).arg(invalid);
}

} // namespace

class BillsTest : public QObject {
    Q_OBJECT
private slots:
    void tabFollowsTheHistoryImport();
    void showsWhatItFoundAndWritesNothing();
    void mappingChangesAreFollowedAtOnce();
    void encodingAndDelimiterChangesReadAgain();
    void importsOnceWithOneMessage();
    void duplicatesWhenTicked();
    void mappingRememberedForTheNextBill();
    void cancelWritesNothing();
    void refusalsNameTheFile_data();
    void refusalsNameTheFile();
    void hangingReaderKeepsTheWindowPaintingAndCanBeCancelled();
};

void BillsTest::tabFollowsTheHistoryImport()
{
    BillPage page;
    auto *pages = page.find<ui::PageControl>("PageControl2");
    // TabSheet7 is the history import tab; the bill tab must sit right after it, and import stays
    // off until a bill has been read.
    const int history = pages->indexOf(page.find("TabSheet7"));
    QCOMPARE(pages->indexOf(page.find("TabSheet_zhangdan")), history + 1);
    QCOMPARE(pages->tabText(history + 1), s("账单导入"));
    QVERIFY(page.find("TabSheet_zhangdan")->isVisible());
    QVERIFY(!page.importButton()->isEnabled());
}

void BillsTest::showsWhatItFoundAndWritesNothing()
{
    BillPage page;
    // Cancelling the dialog still records its title and filter, and leaves import off.
    page.choose(std::nullopt);
    QCOMPARE(page.openDialog.titles, QStringList{s("请选择一个账单文件")});
    QCOMPARE(page.openDialog.filters, QStringList{s("账单文件 (*.csv *.txt *.tsv);;所有文件 (*)")});
    QVERIFY(!page.importButton()->isEnabled());

    page.choose(fixture("utf8-bom-preamble.csv"));
    QCOMPARE(page.find<QLabel>("Label_zhangdanFile")->text(), fixture("utf8-bom-preamble.csv"));
    QCOMPARE(page.combo("ComboBox_zhangdanEncoding")->currentText(), s("UTF-8"));
    QCOMPARE(page.combo("ComboBox_zhangdanDelimiter")->currentText(), s("逗号 ,"));
    QCOMPARE(page.find<QSpinBox>("SpinBox_zhangdanHeader")->value(), 6);
    QCOMPARE(page.combo("ComboBox_zhangdanDate")->currentText(), s("1 交易时间"));
    QCOMPARE(page.combo("ComboBox_zhangdanFrom")->currentText(), s("收支列"));
    QCOMPARE(page.combo("ComboBox_zhangdanDirection")->currentText(), s("5 收/支"));
    QCOMPARE(page.combo("ComboBox_zhangdanAmount")->currentText(), s("6 金额"));
    QCOMPARE(page.combo("ComboBox_zhangdanIncome")->currentText(), s("（无）"));
    QCOMPARE(page.combo("ComboBox_zhangdanCategory")->currentText(), s("2 交易分类"));
    QCOMPARE(page.combo("ComboBox_zhangdanStatus")->currentText(), s("8 交易状态"));
    // The counts match the nine outcome rows below: four new, four skipped and one invalid.
    QCOMPARE(page.counts(), s("新记录 4 条，可能重复 0 条，跳过 4 行，无效 1 行"));
    QCOMPARE(page.outcomes(),
             (QStringList{s("新记录"), s("新记录"), s("新记录"), s("跳过：不计收支：不计收支"),
                          s("跳过：交易状态：交易关闭"), s("无效：金额“3.123456”超过四位小数"), s("新记录"),
                          s("跳过：账单末尾的非记录行（“------------------------------------------------------------------------------------”不是日期）"),
                          s("跳过：账单末尾的非记录行（“共7笔记录”不是日期）")}));
    QCOMPARE((QStringList{page.cell(0, 0), page.cell(0, 2), page.cell(0, 3), page.cell(0, 4), page.cell(0, 5),
                          page.cell(0, 6)}),
             (QStringList{s("7"), s("2026-12-01"), s("支"), s("其他支出"), s("12.5"), s("早餐铺 豆浆油条")}));
    // The bill's categories that are no ledger category, each with where it goes.
    auto *categories = page.find<QTableWidget>("TableWidget_zhangdanCategories");
    QCOMPARE(categories->rowCount(), 2);
    QCOMPARE(categories->item(0, 1)->text(), s("餐饮美食"));
    // Each bill category that is not a ledger category starts on a default ledger category, shown
    // in the combo box in column 2.
    QCOMPARE(qobject_cast<QComboBox *>(categories->cellWidget(0, 2))->currentText(), s("其他支出"));
    QCOMPARE(categories->item(1, 1)->text(), s("转账红包"));
    QCOMPARE(qobject_cast<QComboBox *>(categories->cellWidget(1, 2))->currentText(), s("其他收入"));
    QVERIFY(page.importButton()->isEnabled());
    // Reading only fills the preview: no records, no boxes and no backup file yet.
    QVERIFY(page.records().isEmpty());
    QVERIFY(page.p.dialogs.boxes.isEmpty());
    QVERIFY(QDir(store::backupFolderOf(page.p.folder.ledgerPath())).entryList(QDir::Files).isEmpty());
}

void BillsTest::mappingChangesAreFollowedAtOnce()
{
    BillPage page;
    page.choose(fixture("utf8-bom-preamble.csv"));
    // A category of the bill given a ledger category.
    auto *categories = page.find<QTableWidget>("TableWidget_zhangdanCategories");
    // Rows 0 and 6 share this bill category, so one choice changes both at once.
    qobject_cast<QComboBox *>(categories->cellWidget(0, 2))->setCurrentText(s("餐饮"));
    QCOMPARE(page.cell(0, 4), s("餐饮"));
    QCOMPARE(page.cell(6, 4), s("餐饮"));
    // The remark from one column only.
    auto *remark = page.find<QListWidget>("ListWidget_zhangdanRemark");
    for (int i = 0; i < remark->count(); ++i)
        if (remark->item(i)->text() == s("3 交易对方"))
            remark->item(i)->setCheckState(Qt::Unchecked);
    QCOMPARE(page.cell(0, 6), s("豆浆油条"));
    // Without the status column the closed trade is a record.
    page.combo("ComboBox_zhangdanStatus")->setCurrentIndex(0);
    QCOMPARE(page.cell(4, 1), s("新记录"));
    // The direction from the amount's sign: every amount is positive, all income.
    page.combo("ComboBox_zhangdanFrom")->setCurrentText(s("金额的正负"));
    QCOMPARE(page.cell(0, 3), s("收"));
    QCOMPARE(page.counts(), s("新记录 6 条，可能重复 0 条，跳过 2 行，无效 1 行"));
    QVERIFY(page.records().isEmpty());
}

void BillsTest::encodingAndDelimiterChangesReadAgain()
{
    BillPage page;
    page.choose(fixture("gb18030-direction-status.csv"));
    QCOMPARE(page.combo("ComboBox_zhangdanEncoding")->currentText(), s("GB18030"));
    QCOMPARE(page.counts(), s("新记录 2 条，可能重复 0 条，跳过 2 行，无效 0 行"));
    // Read as UTF-8 the file is refused naming its first bad line; nothing to import then.
    page.combo("ComboBox_zhangdanEncoding")->setCurrentText(s("UTF-8"));
    QVERIFY2(page.lastBox().contains(s("第 1 行有 UTF-8 编码中无效的字节")), qPrintable(page.lastBox()));
    QVERIFY(page.lastBox().contains(fixture("gb18030-direction-status.csv")));
    QVERIFY(!page.importButton()->isEnabled());
    QCOMPARE(page.preview()->rowCount(), 0);
    // Choosing GB18030 again reads the file anew and brings back the same counts.
    page.combo("ComboBox_zhangdanEncoding")->setCurrentText(s("GB18030"));
    QCOMPARE(page.counts(), s("新记录 2 条，可能重复 0 条，跳过 2 行，无效 0 行"));
    // Split at semicolons, each line is one cell: no header, nothing reads as a record.
    page.combo("ComboBox_zhangdanDelimiter")->setCurrentText(s("分号 ;"));
    QCOMPARE(page.combo("ComboBox_zhangdanDate")->currentText(), s("（无）"));
    QVERIFY(page.counts().startsWith(s("新记录 0 条")));
    page.combo("ComboBox_zhangdanDelimiter")->setCurrentText(s("逗号 ,"));
    auto *header = page.find<QSpinBox>("SpinBox_zhangdanHeader");
    QCOMPARE(header->value(), 5);
    QCOMPARE(page.counts(), s("新记录 2 条，可能重复 0 条，跳过 2 行，无效 0 行"));
    // Another header row: its titles give the mapping; a blank line stands for the row after it.
    header->setValue(2);
    QCOMPARE(page.combo("ComboBox_zhangdanDate")->currentText(), s("（无）"));
    QCOMPARE(page.cell(0, 1), s("无效：没有选择日期列"));
    header->setValue(4);
    QCOMPARE(header->value(), 5);
    QCOMPARE(page.counts(), s("新记录 2 条，可能重复 0 条，跳过 2 行，无效 0 行"));
    QVERIFY(page.records().isEmpty());
}

void BillsTest::importsOnceWithOneMessage()
{
    BillPage page;
    page.choose(fixture("bank-two-columns.csv"));
    page.importButton()->click();
    // One import shows exactly one box, and the ledger gets the three records in file order, with
    // default categories and remarks joined from two columns.
    QCOMPARE(page.p.dialogs.texts(), QStringList{importedText(3, 0, 2, 0)});
    QCOMPARE(page.records(),
             (QList<QStringList>{{s("2026-12-01"), s("收"), s("其他收入"), s("12000"), s("工资 某某公司")},
                                 {s("2026-12-02"), s("支"), s("其他支出"), s("3456.78"), s("房租 房东")},
                                 {s("2026-12-04"), s("收"), s("其他收入"), s("1000"), s("奖金 某某公司")}}));
    // A backup was made before the import wrote.
    QCOMPARE(QDir(store::backupFolderOf(page.p.folder.ledgerPath())).entryList(QDir::Files).size(), 1);
    // The preview now shows the rows as duplicates; the same file again imports nothing.
    QCOMPARE(page.counts(), s("新记录 0 条，可能重复 3 条，跳过 2 行，无效 0 行"));
    // Read again against a ledger that now holds its rows, all three rows are reported as
    // duplicates and none is written.
    page.choose(fixture("bank-two-columns.csv"));
    page.importButton()->click();
    QCOMPARE(page.lastBox(), importedText(0, 3, 2, 0));
    QCOMPARE(page.records().size(), 3);
}

void BillsTest::duplicatesWhenTicked()
{
    BillPage page;
    page.choose(fixture("fullwidth.csv"));
    page.importButton()->click();
    // The first import took the file's two rows; with duplicates ticked, the second takes the same
    // two again, giving 4 records and no duplicates in its message.
    page.find<QCheckBox>("CheckBox_zhangdanDuplicates")->setChecked(true);
    page.importButton()->click();
    QCOMPARE(page.lastBox(), importedText(2, 0, 0, 0));
    QCOMPARE(page.records().size(), 4);
}

void BillsTest::mappingRememberedForTheNextBill()
{
    BillPage page;
    page.choose(fixture("signed-semicolon.csv"));
    // The user keeps no remark; imported, the choice is remembered in the ledger.
    page.find<QListWidget>("ListWidget_zhangdanRemark")->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(page.cell(0, 6), QString());
    page.importButton()->click();
    QCOMPARE(page.lastBox(), importedText(3, 0, 1, 0));
    // The unchecked remark item leaves the remark empty in the ledger too.
    QCOMPARE(page.records().front(), (QStringList{s("2026-12-01"), s("收"), s("其他收入"), s("88"), QString()}));
    // Another kind of bill in between, then a bill with the same titles.
    page.choose(fixture("fullwidth.csv"));
    // A bill with other titles uses its own mapping, so its remark still shows.
    QCOMPARE(page.cell(0, 6), s("早饭"));
    page.choose(fixture("signed-semicolon.csv"));
    // The same titles bring back the unchecked remark, and the three rows now in the ledger read
    // as duplicates.
    QCOMPARE(page.find<QListWidget>("ListWidget_zhangdanRemark")->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(page.cell(0, 6), QString());
    QCOMPARE(page.counts(), s("新记录 0 条，可能重复 3 条，跳过 1 行，无效 0 行"));
}

void BillsTest::cancelWritesNothing()
{
    BillPage page;
    page.choose(fixture("utf8-bom-preamble.csv"));
    const QByteArray before = page.ledgerHash();
    bool cancelled = false;
    // The backup's progress may come first; the import's own dialog is the one with a Cancel.
    std::function<void()> cancelImport = [&] {
        const auto dialogs = page.p.program.form1->findChildren<QProgressDialog *>();
        for (QProgressDialog *progress : dialogs)
            if (progress->labelText() == s("正在导入账单……")) {
                progress->cancel();
                cancelled = true;
                return;
            }
        QTimer::singleShot(0, cancelImport);
    };
    QTimer::singleShot(0, cancelImport);
    page.importButton()->click();
    QVERIFY(cancelled);
    // A cancelled import shows no box, leaves the ledger bytes unchanged and the preview counts as
    // they were before the import.
    QVERIFY(page.p.dialogs.boxes.isEmpty());
    QVERIFY(page.records().isEmpty());
    QCOMPARE(page.ledgerHash(), before);
    QCOMPARE(page.counts(), s("新记录 4 条，可能重复 0 条，跳过 4 行，无效 1 行"));
}

void BillsTest::refusalsNameTheFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    QTest::newRow("empty") << fixture("empty.csv") << s("文件是空的");
    QTest::newRow("binary") << fixture("binary.bin") << s("可能是二进制文件");
    QTest::newRow("invalid bytes") << fixture("invalid-bytes.csv") << s("第 3 行有 UTF-8 编码中无效的字节");
    // A missing file has no fixed cause text; the empty string is contained in any message, so
    // only the file-naming prefix is checked.
    QTest::newRow("missing") << s("/nonexistent/bill.csv") << s("");
}

void BillsTest::refusalsNameTheFile()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    BillPage page;
    const QByteArray before = page.ledgerHash();
    // A readable bill is loaded first, so the test can see the refusal discard it.
    page.choose(fixture("fullwidth.csv"));
    QVERIFY(page.importButton()->isEnabled());
    page.choose(path);
    QCOMPARE(page.p.dialogs.boxes.size(), 1);
    QVERIFY2(page.lastBox().startsWith(s("账单 %1 无法读取：").arg(path)), qPrintable(page.lastBox()));
    QVERIFY2(page.lastBox().contains(cause), qPrintable(page.lastBox()));
    // The bill read before is gone with the refusal: nothing left to import.
    QVERIFY(!page.importButton()->isEnabled());
    QCOMPARE(page.preview()->rowCount(), 0);
    QCOMPARE(page.ledgerHash(), before);
}

// A reader that never answers: the window paints on, Cancel ends the read and
// leaves the bill read before; the time limit ends it with a clear error.
void BillsTest::hangingReaderKeepsTheWindowPaintingAndCanBeCancelled()
{
    BillPage page;
    page.choose(fixture("fullwidth.csv"));
    const QByteArray before = page.ledgerHash();
    QTemporaryDir dir;
    // The reader is replaced by a shell script that sleeps 30 s without answering; the script goes
    // with the temporary directory when dir leaves scope.
    const QString reader = dir.filePath(QStringLiteral("reader.sh"));
    QFile file(reader);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nsleep 30\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store::setReaderProgram(reader);
    // The first field is the time limit in milliseconds, 1500 here, which
    // readerLimits().milliseconds also reads.
    store::setReaderLimits({1500, 1 << 20, 160LL << 20, 60});
    int ticks = 0;
    // A 100 ms timer counts ticks; they advance only if the event loop keeps running while the
    // read waits.
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&ticks] { ++ticks; });
    painter.start(100);

    // Cancelled while it waits: no box, the bill read before stays.
    QTimer::singleShot(1000, [&] {
        if (auto *progress = page.p.program.form1->findChild<QProgressDialog *>())
            progress->cancel();
    });
    page.choose(fixture("signed-semicolon.csv"));
    QVERIFY(page.p.dialogs.boxes.isEmpty());
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(page.cell(0, 6), s("早饭"));
    QCOMPARE(page.find<QLabel>("Label_zhangdanFile")->text(), fixture("fullwidth.csv"));
    QVERIFY(page.importButton()->isEnabled());

    // Left alone, the time limit ends it.
    ticks = 0;
    // No cancel this time, so the read runs until the 1500 ms limit ends it, and at least five
    // ticks must pass.
    page.choose(fixture("signed-semicolon.csv"));
    // The defaults are restored as soon as the read returns and before the checks, because a
    // failed check leaves the test at once.
    store::setReaderLimits({});
    store::setReaderProgram(QStringLiteral(QLV_READER));
    QCOMPARE(page.p.dialogs.boxes.size(), 1);
    QVERIFY2(page.lastBox().startsWith(s("账单 %1 无法读取：").arg(fixture("signed-semicolon.csv"))) &&
                 page.lastBox().contains(s("时间限制")),
             qPrintable(page.lastBox()));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    // After the time-limit refusal the earlier bill is gone and import is off, as with the other
    // refusals.
    QVERIFY(!page.importButton()->isEnabled());
    QCOMPARE(page.ledgerHash(), before);
}

QLV_GUI_TEST_MAIN(BillsTest)
#include "bills_test.moc"
