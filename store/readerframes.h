#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

namespace store {

// The output form of the reader child (tools/qlv-reader), the same for
// every kind of file it reads. All of it is frames; no cell content can
// break the framing, whatever bytes it holds.
//
//   frame = tag byte, fields, "\n"
//   field = decimal byte count, ":", that many bytes of UTF-8;
//           or "-" for a missing value
//
//   'q' "qlv-reader" "2"        first frame
//   'm' encoding delimiter      a bill only: how it was read, before its rows
//   'r' fields...               one record: a ledger's 日期 方向 项目 金额 备注;
//                               a bill's line number and then its cells
//   'n' count                   last frame: the number of 'r' frames; exit 0
//   'e' message                 last frame instead, on a refusal; exit 1
using ReaderField = std::optional<QByteArrayView>;

struct ReaderFrame {
    char tag = 0;
    QList<ReaderField> fields; // valid only while the frame is handed over
};

// --- writing (the child) ---
QByteArray readerFrame(char tag, const QList<ReaderField> &fields);
QByteArray readerHeaderFrame();

// --- reading (the window) ---
// Takes the child's output in pieces as they come and hands every 'm' and
// 'r' frame over; throws store::Error when the output breaks the form, and
// for an 'e' frame with its message.
class ReaderFrameDecoder {
public:
    using Take = std::function<void(const ReaderFrame &)>;
    explicit ReaderFrameDecoder(Take take) : take_(std::move(take)) {}

    void feed(QByteArrayView piece);
    // At the end of the output: the number of records, checked against the
    // final frame.
    qint64 finish() const;

private:
    // Parses and hands over the frame at the front of data; gives the bytes
    // it took, or minus the bytes data must hold for it to be whole.
    qsizetype parseOne(QByteArrayView data);
    void handle(const ReaderFrame &frame);

    Take take_;
    QByteArray pending_;
    qsizetype needed_ = 0; // bytes pending_ must hold before parsing is worth trying again
    bool started_ = false;
    bool ended_ = false;
    qint64 records_ = 0;
};

} // namespace store
