#pragma once
#include <QWidget>
#include <memory>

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

    // --- query page (Unit1_query.cpp) ---

    // --- statistics page (Unit1_stats.cpp) ---

    // --- opening balance settings (Unit1_opening.cpp) ---
    // Loads the opening balance row into TabSheet11 and Label42.
    void loadOpeningBalance();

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
    bool passwordMatches(const QString &typed);

    bool shown_ = false;
};

extern TForm1 *Form1;
