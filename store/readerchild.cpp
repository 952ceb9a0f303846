/*
 * Runs the reader program as a child process under resource limits and streams its standard output
 * into a ReaderFrameDecoder. limitChild sets the limits in the child between fork and exec. The
 * parent then polls in short waits, checking output size, wall time and keepGoing on each pass,
 * and kills the child before rethrowing any error. Once the output ends, a crash becomes a message
 * naming the signal, the decoder checks that the output was complete, and a nonzero exit status is
 * refused. The program path and the default limits are function-local statics that tests may
 * replace.
 */
#include "readerchild.h"
#include "error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace store {

namespace {

// Each wait in the loop lasts at most this long, so limits and cancellation are checked again
// within about two of these waits.
constexpr int kPollMilliseconds = 50;
constexpr qint64 kMiB = 1 << 20;

// An empty string means no program was set, and readerProgram then searches for one.
QString &programSetting()
{
    static QString program;
    return program;
}

ReaderLimits &limitsSetting()
{
    static ReaderLimits limits;
    return limits;
}

// Runs in the child between fork and exec: only calls safe there.
void limitChild(const ReaderLimits &limits)
{
    if (kReaderAddressSpaceLimited) {
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        setrlimit(RLIMIT_AS, &memory);
    }
    // SIGXCPU at the soft limit, SIGKILL a little later.
    const rlimit processor{rlim_t(limits.processorSeconds), rlim_t(limits.processorSeconds + 2)};
    // With the default 120 seconds, SIGXCPU comes at 120 seconds of processor time and SIGKILL at
    // 122.
    setrlimit(RLIMIT_CPU, &processor);
    // Turns off core dumps, so a file that crashes the reader leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A window that dies takes its reader along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

QString signalCause(int signal, const ReaderLimits &limits)
{
    switch (signal) {
    case SIGXCPU:
        return QStringLiteral("读取程序超过了 %1 秒处理器时间的限制").arg(limits.processorSeconds);
    case SIGKILL:
        return QStringLiteral("读取程序被强行结束（超过了处理器时间或内存的限制）");
    default:
        // Reports the memory limit in MiB; the default of 2048 << 20 bytes shows as 2048.
        return QStringLiteral("读取程序异常退出（信号 %1），文件可能已损坏或超过了 %2 MiB 内存的限制")
            .arg(signal)
            .arg(limits.memoryBytes / kMiB);
    }
}

} // namespace

QString readerProgram()
{
    if (!programSetting().isEmpty())
        return programSetting();
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/qlv-reader");
    if (QFileInfo(beside).isExecutable())
        return beside;
    // QLV_LIBEXEC_DIR is joined to the neighbouring literals at compile time, giving a path
    // relative to the folder of the running program.
    return folder + QStringLiteral("/../" QLV_LIBEXEC_DIR "/qelvo/qlv-reader");
}

void setReaderProgram(const QString &program) { programSetting() = program; }

const ReaderLimits &readerLimits() { return limitsSetting(); }

void setReaderLimits(const ReaderLimits &limits) { limitsSetting() = limits; }

qint64 runReader(const QStringList &arguments, const ReaderFrameDecoder::Take &take, const KeepGoing &keepGoing,
                 const ReaderLimits &limits)
{
    ReaderFrameDecoder decoder(take);
    QProcess reader;
    // Standard error is never read here, so sending it to the null device keeps the child from
    // blocking on a full pipe.
    reader.setStandardErrorFile(QProcess::nullDevice()); // libraries may warn without end
    // The lambda holds its own copy of limits and runs in the child, after fork and before exec.
    reader.setChildProcessModifier([limits] { limitChild(limits); });
    reader.start(readerProgram(), arguments);
    if (!reader.waitForStarted())
        throw Error(QStringLiteral("不能启动读取程序 %1: %2").arg(readerProgram(), reader.errorString()));
    auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished();
    };
    QElapsedTimer clock;
    clock.start();
    qint64 total = 0;
    try {
        for (;;) {
            // The state is sampled before reading, so output written just before the child exits
            // is still read. The loop ends only on a pass that found the process gone and read
            // nothing.
            const bool running = reader.state() != QProcess::NotRunning;
            // A child that closed its output but lives on must not make this spin.
            if (running && !reader.waitForReadyRead(kPollMilliseconds) && reader.state() != QProcess::NotRunning)
                reader.waitForFinished(kPollMilliseconds);
            const QByteArray piece = reader.readAllStandardOutput();
            total += piece.size();
            // Checked before feeding, so the decoder never sees the piece that crosses the limit
            // (256 MiB by default).
            if (total > limits.outputBytes)
                throw Error(QStringLiteral("读取程序的输出超过 %1 MiB 的限制").arg(limits.outputBytes / double(kMiB)));
            decoder.feed(piece);
            if (!running && piece.isEmpty())
                break;
            if (clock.elapsed() > limits.milliseconds)
                throw Error(QStringLiteral("读取超过 %1 秒的时间限制").arg(limits.milliseconds / 1000.0));
            // Passes -1 because no measure of progress is known here.
            if (!keepGoing(-1))
                throw Cancelled();
        }
    } catch (...) {
        // Any exception, including Cancelled and the decoder's errors, kills the child and waits
        // for it before being rethrown.
        stop();
        throw;
    }
    // A crash is checked before finish, so a killed child is reported by its signal rather than as
    // incomplete output.
    if (reader.exitStatus() == QProcess::CrashExit)
        throw Error(signalCause(reader.exitCode(), limits));
    const qint64 records = decoder.finish();
    if (reader.exitCode() != 0)
        throw Error(QStringLiteral("读取程序以状态 %1 结束").arg(reader.exitCode()));
    return records;
}

} // namespace store
