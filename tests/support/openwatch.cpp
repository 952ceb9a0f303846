/*
 * Catches the four open calls by defining them with C linkage in the executable. Each call reports
 * its path to one module-wide record, then either fails with EACCES or goes on to the next
 * definition, found through dlsym with RTLD_NEXT. OpenWatch's constructor clears the record, sets
 * the refused paths and turns watching on; its destructor turns watching off and clears both
 * lists, and opened copies the record. All of this shared state is read and written under one
 * mutex, since opens can come from any thread.
 */
#undef _FORTIFY_SOURCE // the C library's checked wrappers would stand in for the open functions below
#include "openwatch.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>

namespace {

std::mutex lock;
// While false, note records nothing and refuses nothing, so opens made outside a watch pass
// straight through.
bool watching = false;
QStringList seen;
QStringList refusedPaths;

// Records the path; true when it must not be opened.
bool note(const char *path)
{
    std::lock_guard guard(lock);
    // A null path is passed on unrecorded and unrefused.
    if (!watching || !path)
        return false;
    // Paths are compared as the caller spelt them, so a relative and an absolute name for one file
    // count as different.
    const QString name = QString::fromLocal8Bit(path);
    seen << name;
    return refusedPaths.contains(name);
}

// RTLD_NEXT skips this executable's own definition, so the C library's function is found rather
// than the wrapper itself.
template <typename Real> Real next(const char *name) { return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name)); }

mode_t modeOf(int flags, va_list args)
{
    // A mode argument is passed only when the flags create a file; otherwise there is nothing to
    // read. O_TMPFILE is compared as a whole because its value shares bits with another flag.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

// The executable's definitions come first in symbol lookup, so the Qt
// libraries' calls land here and are passed on to the C library.
extern "C" {

// The function-local static resolves the real function once, on its first call. The mode is always
// passed on, 0 when none was given, which the real call ignores without a creating flag. The comma
// expression sets errno, then returns -1.
#define QLV_WATCH_OPEN(fn)                                                                                   \
    int fn(const char *path, int flags, ...)                                                                 \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = modeOf(flags, args);                                                             \
        va_end(args);                                                                                        \
        if (note(path))                                                                                      \
            return errno = EACCES, -1;                                                                       \
        static const auto real = next<int (*)(const char *, int, ...)>(#fn);                                \
        return real(path, flags, mode);                                                                      \
    }
QLV_WATCH_OPEN(open)
QLV_WATCH_OPEN(open64)
#undef QLV_WATCH_OPEN

#define QLV_WATCH_OPENAT(fn)                                                                                 \
    int fn(int dir, const char *path, int flags, ...)                                                        \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = modeOf(flags, args);                                                             \
        va_end(args);                                                                                        \
        if (note(path))                                                                                      \
            return errno = EACCES, -1;                                                                       \
        static const auto real = next<int (*)(int, const char *, int, ...)>(#fn);                           \
        return real(dir, path, flags, mode);                                                                 \
    }
QLV_WATCH_OPENAT(openat)
QLV_WATCH_OPENAT(openat64)
#undef QLV_WATCH_OPENAT
}

namespace testing {

// Earlier records are dropped, so opened reports only paths seen since this watch began.
OpenWatch::OpenWatch(QStringList refused)
{
    std::lock_guard guard(lock);
    seen.clear();
    refusedPaths = std::move(refused);
    watching = true;
}

// With watching off, wrappers still running skip recording; the lists are emptied under the same
// lock.
OpenWatch::~OpenWatch()
{
    std::lock_guard guard(lock);
    watching = false;
    seen.clear();
    refusedPaths.clear();
}

QStringList OpenWatch::opened() const
{
    std::lock_guard guard(lock);
    return seen;
}

} // namespace testing
