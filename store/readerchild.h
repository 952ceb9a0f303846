#pragma once
#include "readerframes.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace store {

// Polled while a long step runs; false stops it (the step then throws Cancelled).
using KeepGoing = std::function<bool(qint64 done)>;
struct Cancelled : std::exception {};

// The limits of the reader child (tools/qlv-reader). Whatever a picked file
// makes it do, crash, hang, flood or grow, ends only the child.
struct ReaderLimits {
    int milliseconds = 60000;           // wall time, then it is killed
    qint64 outputBytes = 256LL << 20;   // output read, then it is killed
    qint64 memoryBytes = 2048LL << 20;  // address space (setrlimit)
    int processorSeconds = 120;         // processor time (setrlimit)
};

// An AddressSanitizer build reserves terabytes of address space for its
// shadow memory, so there the reader runs without the address-space limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReaderAddressSpaceLimited = false;
#else
inline constexpr bool kReaderAddressSpaceLimited = true;
#endif

// The limits used where a caller gives none: the defaults above, or those a
// test set.
const ReaderLimits &readerLimits();
void setReaderLimits(const ReaderLimits &limits);

// The reader program: the one set for tests, else qlv-reader beside the
// running program (the build tree), else in the installation's libexec folder.
QString readerProgram();
void setReaderProgram(const QString &program);

// Runs the reader with arguments (its mode first) and hands each of its 'm'
// and 'r' frames to take as the output streams in. Gives the number of
// records. Throws store::Error with the cause (a refusal of the child, a
// limit, broken output) or Cancelled when keepGoing said stop.
qint64 runReader(const QStringList &arguments, const ReaderFrameDecoder::Take &take, const KeepGoing &keepGoing,
                 const ReaderLimits &limits);

} // namespace store
