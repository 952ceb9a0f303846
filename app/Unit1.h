#pragma once
#include "dbgrid.h"
#include "noticedraw.h"
#include "opendialog.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QTimer;
class BackupWindow;
class ChartWindow;
class TrendWindow;
namespace app {
class DeletionUndo;
}

namespace Ui {
class TForm1;
}

// The main window with all its pages. Handlers are named after their control
// and event and take the sender; each page's handlers live in a file of
// their own (Unit1_<page>.cpp), which also connects them.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    Ui::TForm1 *ui;

    // --- window (Unit1.cpp) ---
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void Label19Click(QObject *Sender);
    void Label22Click(QObject *Sender);
    void Label33Click(QObject *Sender);
    void Label34Click(QObject *Sender);

    // --- login page and password change (Unit1_login.cpp) ---
    void Button16Click(QObject *Sender);
    void Edit3KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Button17Click(QObject *Sender);

    // --- entry page and balance summary (Unit1_entry.cpp, Unit1_balance.cpp) ---
    // Colour of the page's links at rest (0x00BBGGRR).
    static constexpr quint32 kLinkGrey = 8421504;
    // The keypad's digits and point (Button1 … Button11) share this handler:
    // each appends its own caption.
    void Button1Click(QObject *Sender);
    void Button12Click(QObject *Sender);
    // Key is set to the null character to discard it.
    void Edit1KeyPress(QObject *Sender, QChar &Key);
    void ComboBox2Change(QObject *Sender);
    void ComboBox1Enter(QObject *Sender);
    void ComboBox1Exit(QObject *Sender);
    void ComboBox1Change(QObject *Sender);
    void Label19MouseEnter(QObject *Sender);
    void Label19MouseLeave(QObject *Sender);
    void Label34MouseEnter(QObject *Sender);
    void Label34MouseLeave(QObject *Sender);
    void Button21Click(QObject *Sender);
    void Button13Click(QObject *Sender);
    void Label35MouseMove(QObject *Sender);
    void Label35MouseLeave(QObject *Sender);

    // --- query page (Unit1_query.cpp) ---
    void TabSheet2Show(QObject *Sender);
    void Button14Click(QObject *Sender);
    void Edit7KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Button26Click(QObject *Sender);
    void Button15Click(QObject *Sender);
    void DBGrid1DrawColumnCell(QObject *Sender, ui::DBGrid::Cell &Cell);

    // --- statistics page (Unit1_stats.cpp) ---
    void TabSheet3Show(QObject *Sender);
    void Button18Click(QObject *Sender);
    void Button19Click(QObject *Sender);
    void Button20Click(QObject *Sender);
    void DBGrid2CellClick(QObject *Sender, int Column);
    void DBGrid2DrawColumnCell(QObject *Sender, ui::DBGrid::Cell &Cell);
    void DBGrid3DrawColumnCell(QObject *Sender, ui::DBGrid::Cell &Cell);
    // Opens the detail window for the clicked category.
    void DBGrid3CellClick(QObject *Sender, int Column);

    // --- opening balance settings (Unit1_opening.cpp) ---
    // Loads the opening balance row into TabSheet11 and Label42.
    void loadOpeningBalance();
    void Button27Click(QObject *Sender);
    // Sets Label42 from the opening balance row.
    void showStartDate();

    // --- more settings: desktop shortcut and ledger reset (Unit1_more.cpp) ---
    void Label15Click(QObject *Sender);
    void Label17Click(QObject *Sender);
    // --- backups: a copy now, and the restore window (Unit1_backups.cpp) ---
    void Label_beifenClick(QObject *Sender);
    void Label_huifuClick(QObject *Sender);
    // Reads every open list and the opening balance anew, after the ledger's
    // content was replaced.
    void readPagesAfresh();
    // --- category maintenance and ordering (Unit1_categories.cpp) ---
    void ComboBox5Enter(QObject *Sender);
    void Button24Click(QObject *Sender);
    void Button25Click(QObject *Sender);
    void TabSheet12Show(QObject *Sender);
    // Takes the clicked row of DBGrid5 into Label44, Label45 and ComboBox3.
    void DBGrid5CellClick(QObject *Sender, int Column);
    void Button29Click(QObject *Sender);
    // --- online extras: notice bar, news page, donation panel (Unit1_extras.cpp) ---
    QTimer *Timer1;
    void Timer1Timer(QObject *Sender);
    void RzURLLabel1MouseEnter(QObject *Sender);
    void RzURLLabel2MouseEnter(QObject *Sender);
    void Label28Click(QObject *Sender);
    void Edit3Change(QObject *Sender);
    void Label30Click(QObject *Sender);
    // --- history import (Unit1_import.cpp) ---
    ui::OpenDialog OpenDialog1;
    void Button23Click(QObject *Sender);
    void Button22Click(QObject *Sender);
    // --- bill import (Unit1_bills.cpp) ---
    ui::OpenDialog OpenDialog_zhangdan;
    void Button_zhangdanChooseClick(QObject *Sender);
    // The encoding or the delimiter changed: the file is read anew.
    void ComboBox_zhangdanReadingChange(QObject *Sender);
    // Another header row: its remembered or guessed mapping.
    void SpinBox_zhangdanHeaderChange(QObject *Sender);
    // A column of the mapping changed: the rows are mapped anew, not read.
    void BillMappingChange(QObject *Sender);
    // A bill category was given another ledger category.
    void TableWidget_zhangdanCategoriesChange(QObject *Sender);
    void Button_zhangdanImportClick(QObject *Sender);
    // --- review tools: breakdown chart, CSV export, undo of deletions (Unit1_reviewtools.cpp) ---
    void Label_bingtuClick(QObject *Sender);
    // Sender is the grid whose rows are exported.
    void ExportCsvClick(QObject *Sender);
    // Puts back the newest record deleted on the query page in this run.
    void UndoDeleteClick(QObject *Sender);
    // --- trend chart and report of the statistics page (Unit1_trends.cpp) ---
    void Label_qushituClick(QObject *Sender);
    // Writes the report of the current totals line as a PDF.
    void Label_baobiaoClick(QObject *Sender);
    // Shows the same report in a print preview, which prints it.
    void Label_dayinClick(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupLook();
    void connectWindow();
    void connectLoginPage();
    void connectEntryPage();
    void connectBalanceSummary();
    void connectQueryPage();
    void connectStatisticsPage();
    void connectOpeningBalancePage();
    void connectMorePage();
    void connectBackupLinks();
    void connectCategoryPages();
    void connectImportPage();
    bool passwordMatches(const QString &typed);
    void setupOnlineExtras();
    void startWebBrowsers();
    void noticeTick();
    app::NoticeDraw noticeDraw_;
    bool noticeTickRunning_ = false;
    bool noticeFailing_ = false;

    // review tools (Unit1_reviewtools.cpp)
    void connectReviewTools();
    void showGridMenu(ui::DBGrid *grid, const QPoint &at);
    app::DeletionUndo *deletions_ = nullptr;
    QPointer<ChartWindow> chartWindow_;
    QPointer<BackupWindow> backupWindow_;

    // trend chart and report (Unit1_trends.cpp)
    void connectTrendTools();
    QPointer<TrendWindow> trendWindow_;

    // bill import (Unit1_bills.cpp)
    struct BillPage;
    void connectBillPage();
    void readBillFile(const QString &path, const QString &encoding, QChar delimiter);
    void showBillMapping();
    void previewBillRows(bool listCategories);
    void listBillCategories();
    void showBillCounts();
    std::shared_ptr<BillPage> bills_;

    bool shown_ = false;
    // The older file chosen for the history import.
    QString importPath_;
};

extern TForm1 *Form1;
