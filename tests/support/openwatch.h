#pragma once
// Sees every file the process opens by name (open, open64, openat, openat64,
// as Qt's file classes and image loaders do) while a watch is alive.
#include <QStringList>

namespace testing {

class OpenWatch {
public:
    // Opening one of the refused paths fails with EACCES (and is still
    // recorded), so that a fault under test cannot read an endless device.
    explicit OpenWatch(QStringList refused = {});
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    // Every path opened since the watch began, as the caller named it.
    QStringList opened() const;
};

} // namespace testing
