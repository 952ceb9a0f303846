#include "opendialog.h"

#include <QFileDialog>

namespace ui {

namespace {

// No start folder and no preset name; a file that does not exist may be typed in.
class RealOpenDialog : public OpenDialogSeam {
public:
    std::optional<QString> choose(const OpenDialog &dialog, QWidget *parent) override
    {
        QFileDialog files(parent, dialog.title, QString(), dialog.filter);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        files.setFileMode(QFileDialog::AnyFile);
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
            return std::nullopt;
        return files.selectedFiles().constFirst();
    }
};

RealOpenDialog realOpenDialog;
OpenDialogSeam *currentSeam = &realOpenDialog;

} // namespace

void setOpenDialogSeam(OpenDialogSeam *seam) { currentSeam = seam ? seam : &realOpenDialog; }

bool OpenDialog::execute(QWidget *parent)
{
    const std::optional<QString> chosen = currentSeam->choose(*this, parent);
    if (chosen)
        fileName_ = *chosen;
    return chosen.has_value();
}

} // namespace ui
