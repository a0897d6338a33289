// SPDX-License-Identifier: GPL-3.0-or-later
#include "logsession.h"

#include "alarmactions.h"

#include "core/link/meterframe.h"
#include "core/link/portname.h"
#include "core/logger/periodfile.h"
#include "core/publish/meterpublisher.h"
#include "platform/mqtt/mosquittoclient.h"
#include "platform/serial/endingsignals.h"
#include "platform/serial/openerror.h"
#include "platform/serial/sysfsserialportmap.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <poll.h>
#include <unistd.h>

namespace {

// A power cut loses at most what was written in the last second.
constexpr int kSyncEveryMs = 1000;
// A USB bridge gets its node a moment after it is plugged in; looking twice a second finds
// it soon enough and costs nothing while it is away.
constexpr int kLookForDeviceMs = 500;
// After a signal the output is given this long to take the interval's last line.
constexpr int kLastLineWaitMs = 500;
// How long the broker is given at the end to acknowledge what is on its way.
constexpr int kDrainMs = 2000;
// How long a message waits for standard error to take it.
constexpr int kTellWaitMs = 200;
// An interval is written a little after it ends, so that a reading that arrived just before
// its end, still on its way from the reader's thread, is in it.
constexpr qint64 kIntervalGraceMs = 100;

} // namespace

LogSession::LogSession(const LogOptions &options, const Places &places, int signalFd)
    : m_options(options), m_places(places), m_forms(QLocale::system()),
      m_devices(places.sysRoot, places.devRoot), m_signalFd(signalFd)
{
    m_syncTimer.setInterval(kSyncEveryMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &LogSession::syncTimer_Timer);
    m_intervalTimer.setSingleShot(true);
    m_intervalTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_intervalTimer, &QTimer::timeout, this, &LogSession::intervalTimer_Timer);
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
    m_runStart = QDateTime::currentDateTime();
    QList<MeterPort> ports = m_options.meters;
    if (ports.isEmpty()) {
        // Without a port the meter's bridge is looked up as the windowed program does at
        // start.
        const QString portName = m_options.port.isEmpty()
            ? SysfsSerialPortMap(m_places.sysRoot).bridgePortName()
            : m_options.port;
        if (portName.isEmpty()) {
            *error = QStringLiteral(
                "Die USB-Brücke des Messgeräts (cp210x) ist nicht angeschlossen. Bitte "
                "stecken Sie das Kabel ein oder geben Sie das Gerät mit --port an.");
            return 1;
        }
        ports.append({QString(), portName});
    }
    for (const MeterPort &port : std::as_const(ports)) {
        m_meters.push_back(std::make_unique<Meter>());
        m_meters.back()->name = port.name;
        if (const std::optional<int> status = openMeter(m_meters.size() - 1, port.port, error))
            return status;
    }

    if (hasTimeFields(m_options.output)) {
        m_outputName.clear(); // the first reading names the first file
    } else {
        const LogWriter::Result opened = useOutputFor(m_runStart, error);
        if (opened != LogWriter::Result::Written) {
            m_meters.clear();
            return opened == LogWriter::Result::Interrupted ? 0 : 1;
        }
    }
    if (const std::optional<int> status = startPublishing(error)) {
        m_meters.clear();
        return status;
    }

    m_startMs = SerialReader::nowMs();
    if (!m_options.alarms.isEmpty())
        startAlarms();
    if (m_options.gate.start || m_options.gate.stop)
        m_gate.emplace(m_options.gate);
    m_syncTimer.start();
    if (m_options.durationMs > 0)
        m_durationTimer.start(std::chrono::milliseconds(m_options.durationMs));
    if (m_options.everyMs > 0)
        armIntervalTimer();
    return std::nullopt;
}

std::optional<int> LogSession::openMeter(std::size_t index, const QString &portName, QString *error)
{
    Meter &meter = *m_meters[index];
    const QString device = portDevicePath(portName);
    SerialReader::OpenResult opened;
    if (!openReader(index, device, &opened)) {
        const QString which = meter.name.isEmpty() ? QString() : meter.name + QStringLiteral(": ");
        *error = QStringLiteral("port error! ") + which
            + openErrorReason(opened.error, device, opened.reason);
        return 1;
    }
    // A USB bridge that goes is waited for by what identifies it, wherever it comes back.
    meter.identity = m_devices.identify(device);
    meter.reconnectTimer.setInterval(kLookForDeviceMs);
    connect(&meter.reconnectTimer, &QTimer::timeout, this, [this, index] { lookForDevice(index); });
    return std::nullopt;
}

std::optional<int> LogSession::startPublishing(QString *error)
{
    MqttSettings &settings = m_options.mqtt;
    if (!settings.enabled())
        return std::nullopt;
    if (settings.spool.isEmpty())
        settings.spool = defaultSpoolFolder(QStringLiteral("kalvendo-log"));
    QString password;
    QString warning;
    if (!readMqttPassword(settings, &password, &warning, error))
        return 1;
    if (!warning.isEmpty())
        tell(warning);
    for (const auto &meter : m_meters) {
        meter->client = std::make_unique<MosquittoClient>();
        meter->publisher
            = std::make_unique<MeterPublisher>(settings, meterName(meter->name), *meter->client);
        if (!meter->publisher->open(error))
            return 1;
        connect(meter->publisher.get(), &MeterPublisher::refused, this,
            [this](const QString &reason) { finish(1, reason); });
        meter->publisher->setPortOpen(true);
        meter->publisher->start(password);
    }
    return std::nullopt;
}

void LogSession::startAlarms()
{
    QStringList names;
    for (const auto &meter : m_meters)
        names << meterName(meter->name);
    const auto publish
        = [this, names](const QString &meter, const QString &alarm, const QByteArray &message) {
              const qsizetype index = names.indexOf(meter);
              if (index >= 0 && m_meters[std::size_t(index)]->publisher)
                  m_meters[std::size_t(index)]->publisher->publishAlarm(alarm, message);
          };
    m_alarms = std::make_unique<AlarmActions>(m_options, names, m_startMs, publish, &tell);
}

bool LogSession::openReader(
    std::size_t index, const QString &device, SerialReader::OpenResult *result)
{
    SerialReader::Callbacks callbacks;
    // On the reader's thread: the arrival is stamped there, from the moment the read that
    // brought the frame's last byte was made, and the frame goes to the main thread.
    callbacks.frame = [this, index](const QByteArray &frame, qint64 arrivalMs) {
        const qint64 age = std::max<qint64>(0, SerialReader::nowMs() - arrivalMs);
        Arrival arrival{index, frame, QDateTime::currentDateTime().addMSecs(-age), arrivalMs};
        m_arrived.fetch_add(1, std::memory_order_relaxed);
        QMetaObject::invokeMethod(
            this, [this, arrival] { frameArrived(arrival); }, Qt::QueuedConnection);
    };
    callbacks.lost = [this, index](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [this, index, reason] { deviceLost(index, reason); }, Qt::QueuedConnection);
    };
    auto reader = std::make_unique<SerialReader>(device, std::move(callbacks));
    *result = reader->start();
    if (!result->ok)
        return false;
    Meter &meter = *m_meters[index];
    meter.reader = std::move(reader);
    meter.device = device;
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
    Meter &meter = *m_meters[arrival.meter];
    LoggedReading reading
        = loggedReading(++meter.readings, arrival.time, decodeFrame(frame), meter.name);
    if (m_alarms)
        reading.alarm = m_alarms->reading(reading, arrival.monotonicMs);
    // A reading the spool cannot keep would be lost to the broker: the run ends and says so,
    // once the reading is in the file, which is written as it always was.
    const bool spooled
        = !meter.publisher || meter.publisher->publish(reading, m_runStart, &m_spoolFailure);
    if (!m_gate) {
        take(arrival.meter, reading, arrival.monotonicMs);
    } else {
        // The broker gets every reading; the gate decides which ones the output gets.
        const QList<Gated> passed = m_gate->feed(meterName(reading), reading.reading,
            arrival.monotonicMs, {arrival.meter, reading, arrival.monotonicMs});
        for (const Gated &gated : passed)
            if (!m_finished)
                take(gated.meter, gated.reading, gated.monotonicMs);
    }
    if (!spooled)
        finish(1, m_spoolFailure);
}

void LogSession::take(std::size_t meterIndex, const LoggedReading &reading, qint64 monotonicMs)
{
    if (m_options.everyMs <= 0) {
        writeLine(reading, nullptr);
        return;
    }
    Meter &meter = *m_meters[meterIndex];
    const qint64 index = std::max(intervalOf(monotonicMs), meter.nextIndex);
    if (!meter.interval.isEmpty() && index != meter.intervalIndex)
        flushInterval(meter);
    meter.intervalIndex = index;
    meter.interval.add(reading);
    if (reading.alarm && !reading.alarm->isEmpty())
        meter.intervalAlarms << *reading.alarm;
}

std::pair<LoggedReading, IntervalSummary> LogSession::takeInterval(Meter &meter)
{
    LoggedReading last = meter.interval.last();
    if (last.alarm)
        last.alarm = meter.intervalAlarms.join(u' ');
    const IntervalSummary summary = meter.interval.summary();
    meter.interval.clear();
    meter.intervalAlarms.clear();
    return {last, summary};
}

qint64 LogSession::intervalOf(qint64 monotonicMs) const
{
    return std::max<qint64>(0, monotonicMs - m_startMs) / m_options.everyMs;
}

void LogSession::flushInterval(Meter &meter)
{
    if (meter.interval.isEmpty())
        return;
    const auto [last, summary] = takeInterval(meter);
    meter.nextIndex = meter.intervalIndex + 1;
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
    const qint64 ended = intervalOf(SerialReader::nowMs() - grace);
    for (const auto &meter : m_meters)
        if (!m_finished && !meter->interval.isEmpty() && meter->intervalIndex < ended)
            flushInterval(*meter);
    if (!m_finished)
        armIntervalTimer();
}

LogWriter::Result LogSession::useOutputFor(const QDateTime &when, QString *error)
{
    const QString name = periodFileName(m_options.output, when);
    if (m_writer && name == m_outputName)
        return LogWriter::Result::Written;
    if (m_writer && !m_writer->close(error))
        return LogWriter::Result::Failed;
    m_writer = std::make_unique<LogWriter>(m_signalFd);
    m_outputName = name;
    QString repaired;
    if (name.isEmpty()) {
        m_writer->useStandardOutput(&repaired);
    } else {
        const LogWriter::Result opened = m_writer->openFile(name, error, &repaired);
        if (opened == LogWriter::Result::Interrupted)
            *error = QStringLiteral("Niemand hat %1 zum Lesen geöffnet; es wurde nichts "
                                    "geschrieben.")
                         .arg(m_writer->name());
        if (opened != LogWriter::Result::Written)
            return opened;
    }
    if (!repaired.isEmpty())
        notice(repaired);
    if (!m_writer->wantsHeader())
        return LogWriter::Result::Written;
    const QString header = headerLine(m_options.format, m_options.everyMs > 0,
        !m_options.meters.isEmpty(), !m_options.alarms.isEmpty());
    if (header.isEmpty())
        return LogWriter::Result::Written;
    const LogWriter::Result written = m_writer->write(
        encodeLine(header, m_options.format, m_options.encoding, m_options.crlf), error);
    if (written == LogWriter::Result::Interrupted)
        *error = QStringLiteral("%1 nimmt nichts an; es wurde nichts geschrieben.")
                     .arg(m_writer->name());
    return written;
}

bool LogSession::writeLine(const LoggedReading &reading, const IntervalSummary *summary)
{
    QString error;
    LogWriter::Result result = useOutputFor(reading.time, &error);
    if (result == LogWriter::Result::Written) {
        const QString line = readingLine(m_options.format, reading, m_forms, summary);
        result = m_writer->write(
            encodeLine(line, m_options.format, m_options.encoding, m_options.crlf), &error);
    }
    switch (result) {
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
    if (!m_finished && m_options.count > 0 && m_lines >= m_options.count)
        finish(0);
    return true;
}

void LogSession::syncTimer_Timer()
{
    QString error;
    if (m_writer && !m_writer->sync(&error)) {
        finish(1, error);
        return;
    }
    for (const auto &meter : m_meters) {
        if (meter->publisher && !meter->publisher->sync(&error)) {
            finish(1, error);
            return;
        }
    }
}

void LogSession::deviceLost(std::size_t index, const QString &reason)
{
    if (m_finished)
        return;
    Meter &meter = *m_meters[index];
    meter.reader.reset();
    if (meter.publisher)
        meter.publisher->setPortOpen(false);
    const QString which = meter.name.isEmpty()
        ? meter.device
        : QStringLiteral("%1 (%2)").arg(meter.name, meter.device);
    // A pseudo-terminal that goes never comes back: its number goes to the next program
    // that asks for one.
    if (!meter.identity) {
        meter.gone = true;
        const QString text
            = QStringLiteral("Die Verbindung zu %1 ist abgerissen: %2").arg(which, reason);
        const bool anyLeft
            = std::any_of(m_meters.begin(), m_meters.end(), [](const auto &m) { return !m->gone; });
        if (!anyLeft) {
            finish(1, text);
            return;
        }
        notice(text);
        return;
    }
    notice(QStringLiteral("Die Verbindung zu %1 ist abgerissen (%2). Es geht weiter, sobald das "
                          "Gerät zurück ist.")
               .arg(which, reason));
    meter.reconnectTimer.start();
}

void LogSession::lookForDevice(std::size_t index)
{
    Meter &meter = *m_meters[index];
    if (m_finished || meter.reader || !meter.identity) {
        meter.reconnectTimer.stop();
        return;
    }
    const QString device = m_devices.find(*meter.identity);
    if (device.isEmpty())
        return;
    // A node that is there but cannot be opened yet (its access rules are still being set)
    // is tried again at the next look.
    SerialReader::OpenResult opened;
    if (!openReader(index, device, &opened))
        return;
    meter.reconnectTimer.stop();
    if (meter.publisher)
        meter.publisher->setPortOpen(true);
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
    m_syncTimer.stop();
    m_intervalTimer.stop();
    m_durationTimer.stop();
    QString reason = error;
    if (code == 0 && !m_spoolFailure.isEmpty()) {
        code = 1;
        reason = m_spoolFailure;
    }
    for (const auto &meter : m_meters) {
        meter->reader.reset();
        meter->reconnectTimer.stop();
        // The readings of the interval under way are written too: nothing taken is lost.
        if (code == 0 && !meter->interval.isEmpty() && m_writer) {
            const auto [last, summary] = takeInterval(*meter);
            const QString line = readingLine(m_options.format, last, m_forms, &summary);
            switch (m_writer->write(
                encodeLine(line, m_options.format, m_options.encoding, m_options.crlf), &reason,
                kLastLineWaitMs)) {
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
    }
    QString closeError;
    if (m_writer && !m_writer->close(&closeError) && code == 0) {
        code = 1;
        reason = closeError;
    }
    drainPublishers();
    for (const auto &meter : m_meters) {
        if (!meter->publisher)
            continue;
        QString syncError;
        if (!meter->publisher->sync(&syncError) && code == 0) {
            code = 1;
            reason = syncError;
        }
        meter->publisher->stop();
    }
    if (m_unwrittenFrom > 0) {
        const qint64 after = m_arrived.load(std::memory_order_relaxed) - m_taken;
        tell(QStringLiteral("%1 nimmt nichts mehr an: Die Zeile mit Messwert %2 und %3 "
                            "Messwerte danach wurden nicht mehr geschrieben.")
                 .arg(m_writer->name())
                 .arg(m_unwrittenFrom)
                 .arg(after));
    }
    if (code != 0 && !reason.isEmpty())
        tell(reason);
    QCoreApplication::exit(code);
}

// At the end of a run the broker gets a moment to acknowledge what is on its way, so that the
// next run does not send it again; what it has not taken by then waits in the spool.
void LogSession::drainPublishers()
{
    const auto drained = [this] {
        return std::all_of(m_meters.begin(), m_meters.end(), [](const auto &meter) {
            return !meter->publisher || !meter->publisher->connected()
                || meter->publisher->allSent();
        });
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (drained())
            loop.quit();
    });
    if (drained())
        return;
    deadline.start(kDrainMs);
    check.start(10);
    loop.exec();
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
