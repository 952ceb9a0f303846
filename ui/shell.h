#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ui {

// The desktop services the program asks for. Tests replace them so that
// nothing is opened or started for real.
class ShellSeam {
public:
    virtual ~ShellSeam() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// Installs a seam; nullptr brings back the real desktop.
void setShellSeam(ShellSeam *seam);

bool openUrl(const QUrl &url);
// Starts the first desktop calculator found on PATH; false when none starts.
bool startCalculator();

// A freedesktop launcher (Desktop Entry) that starts program in workingFolder.
struct DesktopLauncher {
    QString fileName;      // e.g. "Qelvo.desktop"
    QString name;
    QString program;       // full path
    QString workingFolder;
    QString icon;          // an icon name of the theme
};
// Writes the launcher into the user's desktop folder, replacing an earlier
// file of that name, executable and marked trusted where the desktop keeps
// such a mark. False when the folder is missing or the file cannot be
// written, or when the program's or the working folder's name cannot be held
// by a Desktop Entry (which is UTF-8); then reason, if given, tells why.
bool writeDesktopLauncher(const DesktopLauncher &launcher, QString *reason = nullptr);

} // namespace ui
