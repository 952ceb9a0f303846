/*
 * Names, reads, lists and prunes the backup files in the folder beside a ledger. A name holds the
 * time to the second, the reason and a sequence number for copies taken within one second;
 * parseBackupName reverses nameOf. backupsIn sorts backups newest first, which removeOldBackups
 * relies on. freshBackupName also counts hidden temporary copies, so a copy still being written
 * never has its name handed out again.
 */
#include "backupfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace store {

namespace {

constexpr auto kStampFormat = "yyyyMMdd-HHmmss";
const QString kTemporarySuffix = QStringLiteral(".part");

const QRegularExpression &namePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^qlv-(\\d{8}-\\d{6})-(reset|import|upgrade|restore|manual)(?:-(\\d+))?\\.dll$"));
    return pattern;
}

QString nameOf(const QDateTime &time, BackupReason reason, int sequence)
{
    const QString stem = QStringLiteral("qlv-%1-%2").arg(time.toString(QLatin1String(kStampFormat)), reasonName(reason));
    // Sequence 1 gives stem.dll; sequence 3 gives stem-3.dll.
    return sequence == 1 ? stem + QStringLiteral(".dll") : QStringLiteral("%1-%2.dll").arg(stem).arg(sequence);
}

} // namespace

QString reasonName(BackupReason reason)
{
    switch (reason) {
    case BackupReason::Reset: return QStringLiteral("reset");
    case BackupReason::Import: return QStringLiteral("import");
    case BackupReason::Upgrade: return QStringLiteral("upgrade");
    case BackupReason::Restore: return QStringLiteral("restore");
    case BackupReason::Manual: return QStringLiteral("manual");
    }
    return QString();
}

QString backupFolderOf(const QString &ledgerPath)
{
    // Made absolute so that a relative ledger path still gives a full folder path.
    return QDir(QFileInfo(ledgerPath).absolutePath()).filePath(QStringLiteral("backups"));
}

BackupName parseBackupName(const QString &fileName)
{
    const QRegularExpressionMatch match = namePattern().match(fileName);
    if (!match.hasMatch())
        return {};
    const QDateTime time = QDateTime::fromString(match.captured(1), QLatin1String(kStampFormat));
    // The pattern accepts impossible times such as month 13; those fail here and count as no
    // backup.
    if (!time.isValid())
        return {};
    const int sequence = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
    return {fileName, time, match.captured(2), sequence};
}

QList<BackupName> backupsIn(const QString &folder)
{
    QList<BackupName> found;
    // The wildcard only narrows the list, parseBackupName decides, and hidden temporary copies are
    // left out.
    for (const QString &file : QDir(folder).entryList({QStringLiteral("qlv-*.dll")}, QDir::Files)) {
        const BackupName name = parseBackupName(file);
        if (!name.fileName.isEmpty())
            found << name;
    }
    std::sort(found.begin(), found.end(), [](const BackupName &a, const BackupName &b) {
        // Newest second first, and within one second the highest sequence first.
        return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
    });
    return found;
}

// Copies of one second are numbered on in the order they are taken, whatever
// their reason, so that the newest is known.
QString freshBackupName(const QString &folder, BackupReason reason, const QDateTime &now)
{
    const QString stamp = now.toString(QLatin1String(kStampFormat));
    int last = 0;
    // The leading wildcard and QDir::Hidden also catch the dotted temporary copies of this second.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*qlv-%1-*").arg(stamp)},
                                                     QDir::Files | QDir::Hidden);
    for (QString file : files) {
        // Strips the leading dot and the suffix: ".N.part" is read as N.
        if (file.startsWith(u'.') && file.endsWith(kTemporarySuffix))
            file = file.mid(1, file.size() - 1 - kTemporarySuffix.size());
        if (const BackupName name = parseBackupName(file); !name.fileName.isEmpty())
            last = std::max(last, name.sequence);
    }
    // With stem.dll and stem-2.dll present, last is 2 and the new name is stem-3.dll.
    return nameOf(now, reason, last + 1);
}

QString temporaryNameOf(const QString &backupName) { return u'.' + backupName + kTemporarySuffix; }

void removeOldBackups(const QString &folder)
{
    QDir dir(folder);
    int automatic = 0;
    for (const BackupName &name : backupsIn(folder))
        if (name.automatic() && ++automatic > kAutomaticBackupsKept)
            dir.remove(name.fileName);
}

void removeHalfWrittenCopies(const QString &folder)
{
    QDir dir(folder);
    // QDir::Hidden is needed because every temporary name starts with a dot.
    for (const QString &part : dir.entryList({u'*' + kTemporarySuffix}, QDir::Files | QDir::Hidden))
        dir.remove(part);
}

} // namespace store
