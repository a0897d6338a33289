// SPDX-License-Identifier: GPL-3.0-or-later
#include "logsession.h"

#include "core/link/meterframe.h"
#include "core/link/portname.h"
#include "platform/serial/endingsignals.h"
#include "platform/serial/openerror.h"
#include "platform/serial/sysfsserialportmap.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

// A power cut loses at most what was written in the last second.
constexpr int kSyncAfterMs = 1000;
// A USB bridge gets its node a moment after it is plugged in; looking twice a second finds
// it soon enough and costs nothing while it is away.
constexpr int kLookForDeviceMs = 500;
// After a signal the output is given this long to take the interval's last line.
constexpr int kLastLineWaitMs = 500;
// How long a message waits for standard error to take it.
constexpr int kTellWaitMs = 200;
// An interval is written a little after it ends, so that a reading that arrived just before
// its end, still on its way from the reader's thread, is in it.
constexpr qint64 kIntervalGraceMs = 100;

} // namespace

LogSession::LogSession(const LogOptions &options, const Places &places, int signalFd)
    : m_options(options), m_places(places), m_forms(QLocale::system()),
      m_devices(places.sysRoot, places.devRoot), m_writer(signalFd), m_signalFd(signalFd)
{
    m_syncTimer.setSingleShot(true);
    connect(&m_syncTimer, &QTimer::timeout, this, &LogSession::syncTimer_Timer);
    m_intervalTimer.setSingleShot(true);
    m_intervalTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_intervalTimer, &QTimer::timeout, this, &LogSession::intervalTimer_Timer);
    m_reconnectTimer.setInterval(kLookForDeviceMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &LogSession::lookForDevice);
    m_durationTimer.setSingleShot(true);
    m_durationTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_durationTimer, &QTimer::timeout, this, [this] { finish(0); });
    if (m_signalFd >= 0) {
        m_signals = new QSocketNotifier(qintptr(m_signalFd), QSocketNotifier::Read, this);
        connect(m_signals, &QSocketNotifier::activated, this, &LogSession::signalArrived);
    }
}

LogSession::~LogSession() = default;

std::optional<int> LogSession::start(QString *error)
{
    // Without a port the meter's bridge is looked up as the windowed program does at start.
    const QString portName = m_options.port.isEmpty()
        ? SysfsSerialPortMap(m_places.sysRoot).bridgePortName()
        : m_options.port;
    if (portName.isEmpty()) {
        *error = QStringLiteral("Die USB-Brücke des Messgeräts (cp210x) ist nicht angeschlossen. "
                                "Bitte stecken Sie das Kabel ein oder geben Sie das Gerät mit "
                                "--port an.");
        return 1;
    }
    const QString device = portDevicePath(portName);
    SerialReader::OpenResult opened;
    if (!openReader(device, &opened)) {
        *error
            = QStringLiteral("port error! ") + openErrorReason(opened.error, device, opened.reason);
        return 1;
    }
    // A USB bridge that goes is waited for by what identifies it, wherever it comes back.
    m_identity = m_devices.identify(device);

    QString repaired;
    if (m_options.output.isEmpty()) {
        m_writer.useStandardOutput(&repaired);
    } else {
        const LogWriter::Result output = m_writer.openFile(m_options.output, error, &repaired);
        if (output != LogWriter::Result::Written) {
            m_reader.reset();
            if (output == LogWriter::Result::Interrupted)
                *error = QStringLiteral("Niemand hat %1 zum Lesen geöffnet; es wurde nichts "
                                        "geschrieben.")
                             .arg(m_writer.name());
            return output == LogWriter::Result::Interrupted ? 0 : 1;
        }
    }
    if (!repaired.isEmpty())
        notice(repaired);
    if (m_writer.wantsHeader()) {
        const QString header = headerLine(m_options.format, m_options.everyMs > 0);
        const LogWriter::Result written = header.isEmpty()
            ? LogWriter::Result::Written
            : m_writer.write(
                encodeLine(header, m_options.format, m_options.encoding, m_options.crlf), error);
        if (written != LogWriter::Result::Written) {
            m_reader.reset();
            if (written == LogWriter::Result::Interrupted)
                *error = QStringLiteral("%1 nimmt nichts an; es wurde nichts geschrieben.")
                             .arg(m_writer.name());
            return written == LogWriter::Result::Interrupted ? 0 : 1;
        }
        if (m_writer.syncs())
            m_syncTimer.start(kSyncAfterMs);
    }

    m_startMs = SerialReader::nowMs();
    if (m_options.durationMs > 0)
        m_durationTimer.start(std::chrono::milliseconds(m_options.durationMs));
    if (m_options.everyMs > 0)
        armIntervalTimer();
    return std::nullopt;
}

bool LogSession::openReader(const QString &device, SerialReader::OpenResult *result)
{
    SerialReader::Callbacks callbacks;
    // On the reader's thread: the arrival is stamped there, from the moment the read that
    // brought the frame's last byte was made, and the frame goes to the main thread.
    callbacks.frame = [this](const QByteArray &frame, qint64 arrivalMs) {
        const qint64 age = std::max<qint64>(0, SerialReader::nowMs() - arrivalMs);
        Arrival arrival{frame, QDateTime::currentDateTime().addMSecs(-age), arrivalMs};
        m_arrived.fetch_add(1, std::memory_order_relaxed);
        QMetaObject::invokeMethod(
            this, [this, arrival] { frameArrived(arrival); }, Qt::QueuedConnection);
    };
    callbacks.lost = [this](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [this, reason] { deviceLost(reason); }, Qt::QueuedConnection);
    };
    auto reader = std::make_unique<SerialReader>(device, std::move(callbacks));
    *result = reader->start();
    if (!result->ok)
        return false;
    m_reader = std::move(reader);
    m_device = device;
    return true;
}

void LogSession::frameArrived(const Arrival &arrival)
{
    ++m_taken;
    if (m_finished || arrival.frame.size() != qsizetype(MeterFrame().size()))
        return;
    MeterFrame frame;
    std::copy_n(reinterpret_cast<const std::uint8_t *>(arrival.frame.constData()), frame.size(),
        frame.begin());
    // No display shows a digit above 9: such a frame is corrupted, and its value text would
    // contradict its value. The windowed program drops it too.
    if (!holdsDisplayDigits(frame.data()))
        return;
    const LoggedReading reading = loggedReading(++m_readings, arrival.time, decodeFrame(frame));
    if (m_options.everyMs <= 0) {
        writeLine(reading, nullptr);
        return;
    }
    const qint64 index = std::max(intervalOf(arrival.monotonicMs), m_nextIndex);
    if (!m_interval.isEmpty() && index != m_intervalIndex)
        flushInterval();
    if (m_finished)
        return;
    m_intervalIndex = index;
    m_interval.add(reading);
}

qint64 LogSession::intervalOf(qint64 monotonicMs) const
{
    return std::max<qint64>(0, monotonicMs - m_startMs) / m_options.everyMs;
}

void LogSession::flushInterval()
{
    if (m_interval.isEmpty())
        return;
    const LoggedReading last = m_interval.last();
    const IntervalSummary summary = m_interval.summary();
    m_interval.clear();
    m_nextIndex = m_intervalIndex + 1;
    writeLine(last, &summary);
}

void LogSession::armIntervalTimer()
{
    const qint64 now = SerialReader::nowMs();
    const qint64 grace = std::min(kIntervalGraceMs, m_options.everyMs / 2);
    const qint64 nextEnd = m_startMs + (intervalOf(now - grace) + 1) * m_options.everyMs;
    m_intervalTimer.start(std::chrono::milliseconds(std::max<qint64>(0, nextEnd + grace - now)));
}

void LogSession::intervalTimer_Timer()
{
    const qint64 grace = std::min(kIntervalGraceMs, m_options.everyMs / 2);
    if (!m_interval.isEmpty() && m_intervalIndex < intervalOf(SerialReader::nowMs() - grace))
        flushInterval();
    if (!m_finished)
        armIntervalTimer();
}

bool LogSession::writeLine(const LoggedReading &reading, const IntervalSummary *summary)
{
    const QString line = readingLine(m_options.format, reading, m_forms, summary);
    QString error;
    switch (m_writer.write(
        encodeLine(line, m_options.format, m_options.encoding, m_options.crlf), &error)) {
    case LogWriter::Result::Written:
        break;
    case LogWriter::Result::Failed:
        finish(1, error);
        return false;
    case LogWriter::Result::Interrupted:
        outputStopped(reading.nr);
        return false;
    }
    ++m_lines;
    if (m_writer.syncs() && !m_syncTimer.isActive())
        m_syncTimer.start(kSyncAfterMs);
    if (!m_finished && m_options.count > 0 && m_lines >= m_options.count)
        finish(0);
    return true;
}

void LogSession::syncTimer_Timer()
{
    QString error;
    if (!m_writer.sync(&error))
        finish(1, error);
}

void LogSession::deviceLost(const QString &reason)
{
    if (m_finished)
        return;
    m_reader.reset();
    // A pseudo-terminal that goes never comes back: its number goes to the next program
    // that asks for one.
    if (!m_identity) {
        finish(1, QStringLiteral("Die Verbindung zu %1 ist abgerissen: %2").arg(m_device, reason));
        return;
    }
    notice(QStringLiteral("Die Verbindung zu %1 ist abgerissen (%2). Es geht weiter, sobald das "
                          "Gerät zurück ist.")
               .arg(m_device, reason));
    m_reconnectTimer.start();
}

void LogSession::lookForDevice()
{
    if (m_finished || m_reader || !m_identity) {
        m_reconnectTimer.stop();
        return;
    }
    const QString device = m_devices.find(*m_identity);
    if (device.isEmpty())
        return;
    // A node that is there but cannot be opened yet (its access rules are still being set)
    // is tried again at the next look.
    SerialReader::OpenResult opened;
    if (!openReader(device, &opened))
        return;
    m_reconnectTimer.stop();
    notice(QStringLiteral("Das Gerät ist zurück, an %1.").arg(device));
}

void LogSession::signalArrived()
{
    takeEndingSignal(m_signalFd);
    finish(0);
}

void LogSession::finish(int code, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_reader.reset();
    m_reconnectTimer.stop();
    m_intervalTimer.stop();
    m_durationTimer.stop();
    m_syncTimer.stop();
    QString reason = error;
    // The readings of the interval under way are written too: nothing taken is lost.
    if (code == 0 && !m_interval.isEmpty()) {
        const LoggedReading last = m_interval.last();
        const IntervalSummary summary = m_interval.summary();
        m_interval.clear();
        const QString line = readingLine(m_options.format, last, m_forms, &summary);
        switch (
            m_writer.write(encodeLine(line, m_options.format, m_options.encoding, m_options.crlf),
                &reason, kLastLineWaitMs)) {
        case LogWriter::Result::Written:
            break;
        case LogWriter::Result::Failed:
            code = 1;
            break;
        case LogWriter::Result::Interrupted:
            m_unwrittenFrom = m_unwrittenFrom ? m_unwrittenFrom : last.nr;
            break;
        }
    }
    QString closeError;
    if (!m_writer.close(&closeError) && code == 0) {
        code = 1;
        reason = closeError;
    }
    if (m_unwrittenFrom > 0) {
        const qint64 after = m_arrived.load(std::memory_order_relaxed) - m_taken;
        tell(QStringLiteral("%1 nimmt nichts mehr an: Die Zeile mit Messwert %2 und %3 "
                            "Messwerte danach wurden nicht mehr geschrieben.")
                 .arg(m_writer.name())
                 .arg(m_unwrittenFrom)
                 .arg(after));
    }
    if (code != 0 && !reason.isEmpty())
        tell(reason);
    QCoreApplication::exit(code);
}

void LogSession::outputStopped(qint64 nr)
{
    m_unwrittenFrom = nr;
    finish(0);
}

void LogSession::notice(const QString &text) const
{
    if (!m_options.quiet)
        tell(text);
}

// Standard error may be a pipe whose reader has stopped too: a message that cannot go out
// within a moment is dropped rather than holding the run.
void LogSession::tell(const QString &text)
{
    const QByteArray line = "kalvendo-log: " + text.toLocal8Bit() + '\n';
    pollfd out{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, kTellWaitMs) == 1 && (out.revents & POLLOUT)) {
        [[maybe_unused]] const ssize_t n
            = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    }
}
