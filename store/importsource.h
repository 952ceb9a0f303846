#pragma once
#include "readerchild.h"

#include <QString>
#include <QStringList>

namespace store {

// One kind of foreign file (a Jet ledger, an older Qelvo ledger, a bill):
// what the reader child is asked to do with it and what becomes of what it
// reads. A new kind of file is one more implementation of this and one more
// mode of the reader.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    // The reader's mode, given before the file.
    virtual QString readerMode() const = 0;
    // Further arguments, given after the file.
    virtual QStringList readerOptions() const { return {}; }
    // A refusal reads "<refusal(path)>：<cause>", e.g. "账单 /tmp/x.csv 无法读取".
    virtual QString refusal(const QString &path) const = 0;
    // Every 'm' and 'r' frame, as the output streams in.
    virtual void take(const ReaderFrame &frame) = 0;
};

// Has the reader child read path for source. Gives the number of records;
// throws store::Error naming the file and the cause, or Cancelled.
qint64 readSource(ImportSource &source, const QString &path, const KeepGoing &keepGoing,
                  const ReaderLimits &limits = readerLimits());

} // namespace store
