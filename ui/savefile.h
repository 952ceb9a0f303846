#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// Asks where to save a file: the caption, the suggested file name and a
// filter such as "CSV 文件 (*.csv)". Gives the chosen path, or empty text
// when the user cancelled.
using SaveFileChooser =
    std::function<QString(const QString &caption, const QString &suggested, const QString &filter)>;

// Tests replace the save dialog; an empty chooser brings the real one back.
void setSaveFileChooser(SaveFileChooser chooser);

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggested,
                       const QString &filter, const QString &defaultSuffix);

} // namespace ui
