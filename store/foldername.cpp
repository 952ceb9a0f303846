#include "foldername.h"

#include <QDir>
#include <QFileInfo>

namespace store {

QString unusableFolderName(const QString &folder)
{
    static const QString advice = QStringLiteral("无法准确记录它；请把它改成只含 UTF-8 文字的名称。");
    if (folder.isEmpty())
        return QStringLiteral("程序所在文件夹的名称不是有效的 UTF-8 文字，") + advice;
    if (!folder.contains(QChar::ReplacementCharacter) || QFileInfo::exists(folder))
        return QString();
    return QStringLiteral("文件夹“%1”的名称不是有效的 UTF-8 文字，").arg(QDir::toNativeSeparators(folder)) + advice;
}

} // namespace store
