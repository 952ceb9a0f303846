#pragma once
#include <QMessageBox>
#include <QString>

namespace ui {

// One modal box as the program asks for it. Every box goes through the
// dialog seam, which tests replace with a scripted double.
struct Box {
    enum class Kind { System, Plain, Error, StartupError };
    Kind kind = Kind::System;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual QMessageBox::StandardButton show(const Box &box) = 0;
};

// Installs a seam; nullptr brings back the real boxes.
void setDialogSeam(DialogSeam *seam);

// The application title: caption of plain messages and of the error display.
// Kept apart from Qt's display name, which X11 would add to every window title.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// A system message box without owner window ("警告", "提示").
QMessageBox::StandardButton messageBox(const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::Icon icon = QMessageBox::NoIcon,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// The plain message window: the application title, the text, no icon, one OK
// button (its text Qt's, in the program's language).
void showMessage(const QString &text);
// The default error display for an error that no handler caught.
void showError(const QString &text);
// The box that ends a failed start-up.
void showStartupError(const QString &kind, const QString &text);

// The error display's text: a "." is added unless the text is empty or ends
// in a character that sorts at or before ".".
QString errorDisplayText(const QString &text);

} // namespace ui
