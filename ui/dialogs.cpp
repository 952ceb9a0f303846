/*
 * Sends every message box through one replaceable DialogSeam pointer. The public functions build a
 * Box with caption, text, buttons, icon and default button, and the private show hands it to the
 * installed seam. By default that seam is RealDialogs, which runs a modal QMessageBox. showMessage
 * and showError read the title from a function-local static at call time, so setApplicationTitle
 * must run before them.
 */
#include "dialogs.h"

#include <QApplication>

namespace ui {

namespace {

class RealDialogs : public DialogSeam {
public:
    QMessageBox::StandardButton show(const Box &box) override
    {
        QMessageBox dialog(box.icon, box.caption, box.text, box.buttons);
        // NoButton leaves Qt's own choice of default button in place.
        if (box.defaultButton != QMessageBox::NoButton)
            dialog.setDefaultButton(box.defaultButton);
        return QMessageBox::StandardButton(dialog.exec());
    }
};

RealDialogs realDialogs;
DialogSeam *currentSeam = &realDialogs;

QMessageBox::StandardButton show(Box box) { return currentSeam->show(box); }

} // namespace

// A null argument restores the built-in seam, so currentSeam never becomes null.
void setDialogSeam(DialogSeam *seam) { currentSeam = seam ? seam : &realDialogs; }

QString &title()
{
    static QString text;
    return text;
}

QString applicationTitle() { return title(); }

void setApplicationTitle(const QString &text) { title() = text; }

QMessageBox::StandardButton messageBox(const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                       QMessageBox::StandardButton defaultButton)
{
    return show({Box::Kind::System, caption, text, buttons, icon, defaultButton});
}

void showMessage(const QString &text)
{
    show({Box::Kind::Plain, applicationTitle(), text, QMessageBox::Ok, QMessageBox::NoIcon,
          QMessageBox::Ok});
}

QString errorDisplayText(const QString &text)
{
    // "Disk full" becomes "Disk full."; "Done!" stays as it is, because '!' sorts before '.'.
    if (text.isEmpty() || text.back() <= QChar(u'.'))
        return text;
    return text + u'.';
}

void showError(const QString &text)
{
    show({Box::Kind::Error, applicationTitle(), errorDisplayText(text), QMessageBox::Ok,
          QMessageBox::Critical, QMessageBox::Ok});
}

void showStartupError(const QString &kind, const QString &text)
{
    show({Box::Kind::StartupError, QStringLiteral("Application Error"),
          QStringLiteral("%1: %2").arg(kind, errorDisplayText(text)), QMessageBox::Ok,
          QMessageBox::Critical, QMessageBox::Ok});
}

} // namespace ui
