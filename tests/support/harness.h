#pragma once
// Shared fixtures of the test suites: a temporary folder holding a starter
// ledger as the current folder, a scripted double for the dialog seam and the
// shell seam, and the program's objects made as the program entry makes them.
#include "dialogs.h"
#include "opendialog.h"
#include "program.h"
#include "Unit1.h"
#include "shell.h"

#include <QApplication>
#include <QList>
#include <QTest>
#include <QStringList>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>

namespace store {
class Query;
}

namespace testing {

// Records every box and answers it: with the next scripted answer, or else
// with the box's default button (OK when it has none).
class ScriptedDialogs : public ui::DialogSeam {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    QMessageBox::StandardButton show(const ui::Box &box) override;

    QList<ui::Box> boxes;
    QList<QMessageBox::StandardButton> answers;
    // Texts of the boxes shown so far, in order.
    QStringList texts() const;
};

// Answers the file-open dialog: each answer a path, or nothing for a cancel
// (also once the answers run out); records what each dialog asked.
class ScriptedOpenDialog : public ui::OpenDialogSeam {
public:
    ScriptedOpenDialog();
    ~ScriptedOpenDialog() override;
    std::optional<QString> choose(const ui::OpenDialog &dialog, QWidget *) override;

    QList<std::optional<QString>> answers;
    QStringList titles;
    QStringList filters;
};

// Records what the program asked the desktop to open or start.
class ScriptedShell : public ui::ShellSeam {
public:
    ScriptedShell();
    ~ScriptedShell() override;
    bool openUrl(const QUrl &url) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;

    QList<QUrl> opened;
    QStringList started;
    bool succeed = true;
};

// A fresh temporary folder, made the current folder, with a starter ledger
// qlv.dll whose first password is given (or none, when withLedger is false).
class LedgerFolder {
public:
    explicit LedgerFolder(const QString &firstPassword = QString(), bool withLedger = true);
    ~LedgerFolder();
    QString path() const { return dir_.path(); }
    QString ledgerPath() const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Every row of an open query's result as texts (as the grids show them).
QList<QStringList> allTexts(store::Query &query);

// A digest of a file's bytes, to tell that a step left it exactly as it was.
QByteArray fileDigest(const QString &path);

// Runs a statement on the ledger through a connection of its own and gives
// every row as texts (as the grids show them).
QList<QStringList> rows(const QString &ledgerPath, const QString &statement,
                        const QVariantMap &params = {});
// Runs a changing statement on the ledger through a connection of its own.
void execute(const QString &ledgerPath, const QString &statement, const QVariantMap &params = {});
// Writes a ledger keyed as the program keys it from a schema script alone
// (the file is made or emptied first): a version's create statements,
// perhaps changed.
void writeLedgerFromSchema(const QString &ledgerPath, const QString &script);

// Points the main window's web addresses at a closed port of this machine, so
// that no test reaches the network.
void keepOffTheNetwork();

// Moves all of a read in the background to its thread and holds the thread
// before each statement until let through or until its read is cancelled.
// Made before the queries it holds, so that it outlives their threads.
class HeldReads {
public:
    HeldReads();
    ~HeldReads();
    void letThrough(int statements = 1) { gate_.release(statements); }
    // How many times the thread has come to wait so far.
    int timesHeld() const { return held_.load(); }

private:
    QSemaphore gate_;
    std::atomic_int held_{0};
    int foregroundSteps_;
};

// The program in a temporary folder: ledger, seams, and the three objects
// made as the program entry makes them; the main window shown (offscreen).
class ProgramUnderTest {
public:
    explicit ProgramUnderTest(const QString &firstPassword = QString(), bool show = true);
    ~ProgramUnderTest();

    // Types the password into the login box and presses the login button.
    void login(const QString &password = QString());

    LedgerFolder folder;
    ScriptedDialogs dialogs;
    ScriptedShell shell;
    app::Program program;
    bool started = false;
};

// A control of the main window by its object name; a missing one ends the suite.
template <typename T = QWidget> T *child(const ProgramUnderTest &p, const char *name)
{
    auto *found = p.program.form1->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace testing

// The main function of a window suite: the application set up as the program
// sets it up (title, look), then the test object's cases.
#define QLV_GUI_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication application(argc, argv);                                                      \
        app::initApplication(application);                                                         \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
