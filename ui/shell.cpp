/*
 * Sends desktop actions through one seam, which is the real desktop unless a test installs
 * another, and writes freedesktop launchers. Starting a calculator and marking a launcher trusted
 * both go through that seam too. A launcher is written in three steps: both folder names are
 * checked, the text is saved atomically into the desktop folder, and then the file is made
 * executable and marked trusted.
 */
#include "shell.h"
#include "foldername.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace ui {

namespace {

class RealShell : public ShellSeam {
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

// setShellSeam falls back to this for nullptr, so currentShell is never null.
RealShell realShell;
ShellSeam *currentShell = &realShell;

// A string value of a Desktop Entry: backslash and control characters
// escaped, and a leading blank kept.
QString entryString(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    // Only the first character is replaced, so "  a" becomes "\s a".
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QLatin1String("\\s"));
    return escaped;
}

// One argument of an Exec line: quoted in whole, with the characters that
// are special inside quotes escaped, and "%" doubled so that it is no field code.
QString execArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside double quotes these four characters take a backslash, so /opt/a$b becomes
        // "/opt/a\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    return quoted + u'"';
}

// The owner may read, write and run the file; the group and others may read and run it (mode
// 0755).
constexpr QFileDevice::Permissions kLauncherPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// GNOME starts a launcher from the desktop only when it is marked trusted;
// other desktops have no such mark, so a failure here is no failure.
void markTrusted(const QString &path)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty())
        currentShell->startDetached(gio, {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"),
                                          QStringLiteral("true")});
}

QString desktopEntryText(const DesktopLauncher &launcher)
{
    // The program is escaped twice, first for quoting and then as a string value, so a "$" in its
    // path ends up as \\$ in the file.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Path=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n")
        .arg(entryString(launcher.name), entryString(execArgument(launcher.program)),
             entryString(launcher.workingFolder), entryString(launcher.icon));
}

} // namespace

void setShellSeam(ShellSeam *seam) { currentShell = seam ? seam : &realShell; }

bool openUrl(const QUrl &url) { return currentShell->openUrl(url); }

bool startCalculator()
{
    // These are tried in this order. The first one found on PATH is started, and if that start
    // fails the result is false without trying the rest.
    static const char *const calculators[] = {"gnome-calculator", "kcalc", "qalculate-gtk",
                                              "galculator", "mate-calc", "xcalc"};
    for (const char *name : calculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return currentShell->startDetached(program, {});
    }
    return false;
}

bool writeDesktopLauncher(const DesktopLauncher &launcher, QString *reason)
{
    // The program's folder and the working folder are checked in turn, and the first unusable one
    // stops the loop.
    for (const QString &folder : {QFileInfo(launcher.program).path(), launcher.workingFolder}) {
        // A relative folder is checked as the empty name.
        const QString why = QDir::isAbsolutePath(folder) ? store::unusableFolderName(folder)
                                                         : store::unusableFolderName(QString());
        if (!why.isEmpty()) {
            if (reason)
                *reason = why;
            return false;
        }
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // This failure and the later ones leave reason unset; only an unusable folder name fills it.
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        return false;
    const QString path = QDir(desktop).filePath(launcher.fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier launcher
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntryText(launcher).toUtf8()) < 0 || !file.commit())
        return false;
    if (!QFile::setPermissions(path, kLauncherPermissions))
        return false;
    // This is started detached and not awaited, so its outcome never changes the result.
    markTrusted(path);
    return true;
}

} // namespace ui
