/*
 * Scripted doubles for the program's dialog, file-open and shell seams each install themselves in
 * their constructor and clear the seam in their destructor, so a double's lifetime bounds the
 * scripting. LedgerFolder makes a temporary folder current and restores the old one on
 * destruction. ProgramUnderTest builds that folder, the dialog and shell doubles, then the
 * program, in member order, so the folder and seams exist before the program starts and outlive
 * it. Each free helper opens its own "test" connection with the program's database password.
 * HeldReads swaps the query's testing hooks and puts the old foreground step count back on
 * destruction.
 */
#include "harness.h"
#include "Unit1.h"

#include "connection.h"
#include "ledgerfile.h"
#include "query.h"
#include "settings.h"
#include "webaddresses.h"

#include <QApplication>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testing {

// A foreground step count of 0 hands every step of a read to the background; the old value
// returned here is kept for the destructor.
HeldReads::HeldReads() : foregroundSteps_(store::Query::setForegroundStepsForTesting(0))
{
    // Runs on the query's thread before each statement: it counts the wait, then polls the
    // semaphore every 5 ms, so a cancel is noticed within that time even when no permit comes.
    store::Query::setBackgroundPauseForTesting([this](const std::atomic_bool &cancelled) {
        ++held_;
        while (!cancelled && !gate_.tryAcquire(1, 5)) {
        }
    });
}

HeldReads::~HeldReads()
{
    // The hook is cleared before the step count is put back, in reverse of the constructor's
    // order.
    store::Query::setBackgroundPauseForTesting({});
    store::Query::setForegroundStepsForTesting(foregroundSteps_);
}

ScriptedOpenDialog::ScriptedOpenDialog() { ui::setOpenDialogSeam(this); }
ScriptedOpenDialog::~ScriptedOpenDialog() { ui::setOpenDialogSeam(nullptr); }

std::optional<QString> ScriptedOpenDialog::choose(const ui::OpenDialog &dialog, QWidget *)
{
    titles << dialog.title;
    filters << dialog.filter;
    // Answers are used in order, one per dialog; an empty list gives nullopt, the same as a
    // cancel.
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

ScriptedDialogs::ScriptedDialogs() { ui::setDialogSeam(this); }
ScriptedDialogs::~ScriptedDialogs() { ui::setDialogSeam(nullptr); }

QMessageBox::StandardButton ScriptedDialogs::show(const ui::Box &box)
{
    boxes << box;
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With no scripted answer left, a box with Yes as its default gets Yes, and one whose default
    // is NoButton gets Ok.
    return box.defaultButton != QMessageBox::NoButton ? box.defaultButton : QMessageBox::Ok;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList all;
    for (const ui::Box &box : boxes)
        all << box.text;
    return all;
}

ScriptedShell::ScriptedShell() { ui::setShellSeam(this); }
ScriptedShell::~ScriptedShell() { ui::setShellSeam(nullptr); }

bool ScriptedShell::openUrl(const QUrl &url)
{
    opened << url;
    // Both calls return this one flag, so setting succeed to false makes every later open or start
    // report failure while still being recorded.
    return succeed;
}

bool ScriptedShell::startDetached(const QString &program, const QStringList &)
{
    started << program;
    return succeed;
}

// previous_ is read in the initializer list, before the current folder changes; the ledger is made
// by its absolute path before the switch.
LedgerFolder::LedgerFolder(const QString &firstPassword, bool withLedger) : previous_(QDir::currentPath())
{
    if (withLedger)
        store::createLedger(ledgerPath(), firstPassword, store::databasePassword());
    QDir::setCurrent(dir_.path());
}

// Runs before dir_ is destroyed, so the temporary folder is no longer current when it is removed.
LedgerFolder::~LedgerFolder() { QDir::setCurrent(previous_); }

QString LedgerFolder::ledgerPath() const { return QDir(dir_.path()).filePath(QStringLiteral("qlv.dll")); }

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QList<QStringList> rows(const QString &ledgerPath, const QString &statement, const QVariantMap &params)
{
    store::Connection connection(QStringLiteral("test"));
    connection.open(ledgerPath, store::databasePassword());
    store::Query query(connection, QStringLiteral("test"));
    query.openWith(statement, params);
    return allTexts(query);
}

QList<QStringList> allTexts(store::Query &query)
{
    QList<QStringList> all;
    // Rows and columns come from the query's counts, so an empty result gives an empty list.
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < query.fieldCount(); ++column)
            texts << query.text(row, column);
        all << texts;
    }
    return all;
}

void execute(const QString &ledgerPath, const QString &statement, const QVariantMap &params)
{
    store::Connection connection(QStringLiteral("test"));
    connection.open(ledgerPath, store::databasePassword());
    store::Query query(connection, QStringLiteral("test"));
    query.executeWith(statement, params);
}

void writeLedgerFromSchema(const QString &ledgerPath, const QString &script)
{
    // Opening with Truncate makes the file or empties it before the connection writes into it; if
    // it cannot be opened, the test process ends.
    QFile file(ledgerPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(ledgerPath));
    file.close();
    store::Connection connection(QStringLiteral("test"));
    connection.openNew(ledgerPath, store::databasePassword());
    connection.executeScript(script);
}

// folder is the first member, so it is built before this body runs and the ledger exists when the
// program starts.
ProgramUnderTest::ProgramUnderTest(const QString &firstPassword, bool show) : folder(firstPassword)
{
    // Called before start, so the program sees only the closed-port addresses from its first load
    // on.
    keepOffTheNetwork();
    started = program.start();
    if (started && show) {
        program.form1->show();
        QApplication::setActiveWindow(program.form1.get());
        // A zero wait runs pending events, so showing and activation take effect before the test
        // acts.
        QTest::qWait(0);
    }
}

ProgramUnderTest::~ProgramUnderTest() = default;

void keepOffTheNetwork()
{
    // Port 1 of this machine: nothing listens there, so every load fails at once.
    const QString nowhere = QStringLiteral("http://127.0.0.1:1/");
    app::webAddresses() = {nowhere + QStringLiteral("news"), nowhere + QStringLiteral("donate"),
                           QStringLiteral("xmpp:support@127.0.0.1"), nowhere,
                           nowhere + QStringLiteral("donate/item")};
}

void ProgramUnderTest::login(const QString &password)
{
    auto *box = program.form1->findChild<QLineEdit *>(QStringLiteral("Edit3"));
    auto *button = program.form1->findChild<QPushButton *>(QStringLiteral("Button16"));
    box->setText(password);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace testing
