// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logwriter.h"

#include "core/alarm/recordgate.h"
#include "core/link/devicefinder.h"
#include "core/logger/intervalstats.h"
#include "core/logger/logoptions.h"
#include "core/time/localeforms.h"
#include "platform/serial/serialreader.h"
#include "platform/serial/sysfsdevicefinder.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class AlarmActions;
class MeterPublisher;
class MqttClient;
class QSocketNotifier;

// One run of the logger: the meters' lines, the output, the broker, and what ends the run (a
// count of lines, a duration, a signal, no meter left that can come back, a failed write, a
// broker that refuses the login). Each meter's readings arrive on its reader's thread and
// are written here, on the main thread, one whole line at a time, in the order they came; a
// signal is taken between two lines, so a line is never cut.
class LogSession final : public QObject {
    Q_OBJECT
public:
    struct Places {
        QString sysRoot = QStringLiteral("/sys");
        QString devRoot = QStringLiteral("/dev");
    };

    // signalFd: a signalfd for the signals that end a run, which the caller has blocked.
    LogSession(const LogOptions &options, const Places &places, int signalFd);
    ~LogSession() override;

    // Finds and opens the ports, the output and the broker's spool, and writes the header.
    // Returns nothing once the run is under way; else the status to end with, the reason in
    // *error.
    std::optional<int> start(QString *error);

private:
    // One meter: its port and line, its own count of readings, its interval of --every and
    // its way to the broker.
    struct Meter {
        QString name; // empty for the one meter of a plain run
        QString device;
        std::optional<DeviceIdentity> identity;
        std::unique_ptr<SerialReader> reader;
        QTimer reconnectTimer;
        bool gone = false; // went away and cannot come back
        qint64 readings = 0;
        IntervalStats interval;
        qint64 intervalIndex = 0; // of the readings in interval
        qint64 nextIndex = 0; // no reading goes into an interval already written
        QStringList intervalAlarms; // the marks of the interval's readings
        std::unique_ptr<MqttClient> client;
        std::unique_ptr<MeterPublisher> publisher;
    };

    struct Arrival {
        std::size_t meter;
        QByteArray frame;
        QDateTime time;
        qint64 monotonicMs = 0;
    };

    std::optional<int> openMeter(std::size_t index, const QString &portName, QString *error);
    std::optional<int> startPublishing(QString *error);
    void startAlarms();
    bool openReader(std::size_t index, const QString &device, SerialReader::OpenResult *result);
    void frameArrived(const Arrival &arrival);
    // A reading that is to be written: its line, or its place in the meter's interval.
    void take(std::size_t meterIndex, const LoggedReading &reading, qint64 monotonicMs);
    // The interval's last reading, with its summary and the alarms of all its readings; the
    // interval is emptied.
    std::pair<LoggedReading, IntervalSummary> takeInterval(Meter &meter);
    void deviceLost(std::size_t index, const QString &reason);
    void lookForDevice(std::size_t index);
    // The file the line of a reading at `when` goes to, opened anew when a name with time
    // fields changes.
    LogWriter::Result useOutputFor(const QDateTime &when, QString *error);
    bool writeLine(const LoggedReading &reading, const IntervalSummary *summary);
    void flushInterval(Meter &meter);
    void armIntervalTimer();
    void intervalTimer_Timer();
    void syncTimer_Timer();
    void signalArrived();
    void finish(int code, const QString &error = {});
    void drainPublishers();
    // The output stopped taking lines and the run was ended meanwhile: what is lost is told.
    void outputStopped(qint64 nr);
    void notice(const QString &text) const;
    static void tell(const QString &text);
    qint64 intervalOf(qint64 monotonicMs) const;

    LogOptions m_options;
    Places m_places;
    const LocaleForms m_forms;
    const SysfsDeviceFinder m_devices;
    int m_signalFd = -1;
    std::unique_ptr<LogWriter> m_writer;
    QString m_outputName; // the file written now, its time fields expanded
    std::vector<std::unique_ptr<Meter>> m_meters;
    QDateTime m_runStart;

    qint64 m_lines = 0;
    bool m_finished = false;
    std::atomic<qint64> m_arrived{0}; // frames the readers have handed over
    qint64 m_taken = 0; // of them, those taken here
    qint64 m_unwrittenFrom = 0; // the first reading whose line the output did not take
    QString m_spoolFailure; // why a reading could not be kept for the broker
    qint64 m_startMs = 0;

    QTimer m_syncTimer;
    QTimer m_intervalTimer;
    QTimer m_durationTimer;
    QSocketNotifier *m_signals = nullptr;

    std::unique_ptr<AlarmActions> m_alarms;
    // A reading on its way through the gate of --start-when and --stop-when.
    struct Gated {
        std::size_t meter;
        LoggedReading reading;
        qint64 monotonicMs;
    };
    std::optional<RecordGate<Gated>> m_gate;
};
