/*
 * Picks where to save a file: an installed chooser answers when one is set, otherwise a save
 * dialog opens in the user's home folder.
 */
#include "savefile.h"

#include <QDir>
#include <QFileDialog>

namespace ui {

namespace {
SaveFileChooser &chooser()
{
    // Empty until a chooser is installed, so the real dialog is the default.
    static SaveFileChooser installed;
    return installed;
}
} // namespace

void setSaveFileChooser(SaveFileChooser replacement) { chooser() = std::move(replacement); }

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggested,
                       const QString &filter, const QString &defaultSuffix)
{
    // An installed chooser gets neither the parent nor the default suffix.
    if (chooser())
        return chooser()(caption, suggested, filter);
    QFileDialog dialog(parent, caption, QDir::home().filePath(suggested), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace ui
