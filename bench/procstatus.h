#pragma once
#include <QByteArray>
#include <QFile>

// A memory figure of this process from /proc/self/status ("VmRSS", "VmHWM"),
// in megabytes; -1 when it cannot be read.
inline double processStatusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}
