#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace ui {

// A file-open dialog that remembers the file confirmed last. Showing it goes
// through a seam that tests replace.
class OpenDialog {
public:
    QString title;
    QString filter; // in Qt's form: "Description (*.ext)"

    // Shows the dialog; true when the user confirmed a file.
    bool execute(QWidget *parent);
    // The file confirmed last, or empty text when none ever was.
    const QString &fileName() const { return fileName_; }

private:
    QString fileName_;
};

class OpenDialogSeam {
public:
    virtual ~OpenDialogSeam() = default;
    // The chosen file's full path, or nothing on cancel.
    virtual std::optional<QString> choose(const OpenDialog &dialog, QWidget *parent) = 0;
};

// Installs a seam; nullptr brings back the real dialog.
void setOpenDialogSeam(OpenDialogSeam *seam);

} // namespace ui
