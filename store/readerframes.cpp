/*
 * Writes and parses the framed output of the reader child. readerFrame builds a frame from
 * length-prefixed fields. The decoder keeps unparsed output in pending_ and parses whole frames
 * from its front with parseOne. handle checks that the header comes first, counts 'r' frames,
 * hands 'r' and 'm' frames on, and stops at 'n' or 'e'. When a frame is cut short, parseOne
 * reports how many bytes it needs, and feed does not parse again until that many are pending.
 */
#include "readerframes.h"
#include "error.h"

namespace store {

namespace {

const QByteArray kProgramName = QByteArrayLiteral("qlv-reader");
const QByteArray kVersion = QByteArrayLiteral("2");
// More than 12 digits in a length throws, so every length fits a qsizetype.
constexpr qsizetype kMaxLengthDigits = 12;

[[noreturn]] void invalid(const QString &why)
{
    throw Error(QStringLiteral("读取程序的输出无效（%1）").arg(why));
}

} // namespace

QByteArray readerFrame(char tag, const QList<ReaderField> &fields)
{
    // For example, tag 'r' with fields "ab" and a missing one gives "r2:ab-\n".
    QByteArray frame(1, tag);
    for (const ReaderField &field : fields) {
        if (!field)
            frame += '-';
        else
            frame.append(QByteArray::number(field->size())).append(':').append(*field);
    }
    frame += '\n';
    return frame;
}

QByteArray readerHeaderFrame() { return readerFrame('q', {QByteArrayView(kProgramName), QByteArrayView(kVersion)}); }

void ReaderFrameDecoder::feed(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    if (ended_)
        invalid(QStringLiteral("结束之后还有内容"));
    pending_.append(piece);
    // needed_ counts from the front of pending_. If a frame needs 40 bytes and 25 are pending, any
    // feed adding fewer than 15 bytes returns here.
    if (pending_.size() < needed_)
        return;
    qsizetype start = 0;
    needed_ = 0;
    while (start < pending_.size()) {
        // Checked again inside the loop because handle sets ended_ on an 'n' frame, and bytes may
        // follow it in the same piece.
        if (ended_)
            invalid(QStringLiteral("结束之后还有内容"));
        const qsizetype used = parseOne(QByteArrayView(pending_).sliced(start));
        if (used <= 0) {
            needed_ = -used;
            break;
        }
        start += used;
    }
    // Drops only whole frames; a partial frame stays for the next feed.
    pending_.remove(0, start);
}

qsizetype ReaderFrameDecoder::parseOne(QByteArrayView data)
{
    ReaderFrame frame;
    // data is never empty here, because feed calls this only while start is below the pending
    // size.
    frame.tag = data[0];
    qsizetype at = 1;
    for (;;) {
        if (at >= data.size())
            return -(at + 1);
        const char c = data[at];
        if (c == '\n')
            break;
        if (c == '-') {
            frame.fields << std::nullopt;
            ++at;
            continue;
        }
        qsizetype digitsEnd = at;
        while (digitsEnd < data.size() && data[digitsEnd] >= '0' && data[digitsEnd] <= '9') {
            if (++digitsEnd - at > kMaxLengthDigits)
                invalid(QStringLiteral("字段长度无效"));
        }
        // Digits reaching the end of the data may be a length still arriving, such as "r12" with
        // its ':' not yet read.
        if (digitsEnd == data.size())
            return -(digitsEnd + 1);
        if (digitsEnd == at || data[digitsEnd] != ':')
            invalid(QStringLiteral("字段格式不对"));
        const qsizetype length = data.sliced(at, digitsEnd - at).toLongLong();
        const qsizetype begin = digitsEnd + 1;
        // For "r3:ab", begin is 3 and length is 3, so this returns -7: the field's bytes plus the
        // newline.
        if (data.size() - begin < length)
            return -(begin + length + 1);
        frame.fields << data.sliced(begin, length);
        at = begin + length;
    }
    handle(frame);
    return at + 1;
}

void ReaderFrameDecoder::handle(const ReaderFrame &frame)
{
    // A missing field and an index past the end both read as an empty view.
    auto field = [&frame](int i) { return frame.fields.value(i).value_or(QByteArrayView()); };
    if (!started_) {
        if (frame.tag != 'q' || field(0) != kProgramName || field(1) != kVersion)
            invalid(QStringLiteral("开头不对"));
        started_ = true;
        return;
    }
    switch (frame.tag) {
    case 'e':
        ended_ = true;
        throw Error(QString::fromUtf8(field(0)));
    case 'n': {
        bool numeric = false;
        const qint64 announced = field(0).toLongLong(&numeric);
        // The count must equal the 'r' frames seen and be the only field. For example, "n1:3"
        // after three 'r' frames passes.
        if (!numeric || announced != records_ || frame.fields.size() != 1)
            invalid(QStringLiteral("记录数不一致"));
        ended_ = true;
        return;
    }
    case 'r':
        // An 'r' frame is counted, then falls through and is handed over like an 'm' frame.
        ++records_;
        [[fallthrough]];
    case 'm':
        take_(frame);
        return;
    default: invalid(QStringLiteral("未知的帧"));
    }
}

qint64 ReaderFrameDecoder::finish() const
{
    if (!ended_)
        throw Error(QStringLiteral("读取程序的输出不完整"));
    return records_;
}

} // namespace store
