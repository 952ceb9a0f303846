#include "shell.h"

#include <QDesktopServices>
#include <QProcess>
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

RealShell realShell;
ShellSeam *currentShell = &realShell;

} // namespace

void setShellSeam(ShellSeam *seam) { currentShell = seam ? seam : &realShell; }

bool openUrl(const QUrl &url) { return currentShell->openUrl(url); }

bool startCalculator()
{
    static const char *const calculators[] = {"gnome-calculator", "kcalc", "qalculate-gtk",
                                              "galculator", "mate-calc", "xcalc"};
    for (const char *name : calculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return currentShell->startDetached(program, {});
    }
    return false;
}

} // namespace ui
