#include "importsource.h"
#include "error.h"

#include <QDir>

namespace store {

qint64 readSource(ImportSource &source, const QString &path, const KeepGoing &keepGoing, const ReaderLimits &limits)
{
    try {
        return runReader(QStringList{source.readerMode(), path} + source.readerOptions(),
                         [&source](const ReaderFrame &frame) { source.take(frame); }, keepGoing, limits);
    } catch (const Error &error) {
        throw Error(QStringLiteral("%1：%2").arg(source.refusal(QDir::toNativeSeparators(path)), error.text()));
    }
}

} // namespace store
