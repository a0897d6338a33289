// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logwriter.h"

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

class QSocketNotifier;

// One run of the logger: the line's reader, the output, and what ends the run (a count of
// lines, a duration, a signal, a device that is gone for good, a failed write). Readings
// arrive on the reader's thread and are written here, on the main thread, one whole line at
// a time; a signal is taken between two lines, so a line is never cut.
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

    // Finds and opens the port and the output and writes the header. Returns nothing once the
    // run is under way; else the status to end with, the reason in *error.
    std::optional<int> start(QString *error);

private:
    struct Arrival {
        QByteArray frame;
        QDateTime time;
        qint64 monotonicMs = 0;
    };

    bool openReader(const QString &device, SerialReader::OpenResult *result);
    void frameArrived(const Arrival &arrival);
    void deviceLost(const QString &reason);
    void lookForDevice();
    bool writeLine(const LoggedReading &reading, const IntervalSummary *summary);
    void flushInterval();
    void armIntervalTimer();
    void intervalTimer_Timer();
    void syncTimer_Timer();
    void signalArrived();
    void finish(int code, const QString &error = {});
    // The output stopped taking lines and the run was ended meanwhile: what is lost is told.
    void outputStopped(qint64 nr);
    void notice(const QString &text) const;
    static void tell(const QString &text);
    qint64 intervalOf(qint64 monotonicMs) const;

    LogOptions m_options;
    Places m_places;
    const LocaleForms m_forms;
    const SysfsDeviceFinder m_devices;
    LogWriter m_writer;
    std::unique_ptr<SerialReader> m_reader;
    QString m_device;
    std::optional<DeviceIdentity> m_identity;

    qint64 m_readings = 0;
    qint64 m_lines = 0;
    std::atomic<qint64> m_arrived{0}; // frames the reader has handed over
    qint64 m_taken = 0; // of them, those taken here
    qint64 m_unwrittenFrom = 0; // the first reading whose line the output did not take
    bool m_finished = false;

    qint64 m_startMs = 0;
    IntervalStats m_interval;
    qint64 m_intervalIndex = 0; // of the readings in m_interval
    qint64 m_nextIndex = 0; // no reading goes into an interval already written

    QTimer m_syncTimer;
    QTimer m_intervalTimer;
    QTimer m_reconnectTimer;
    QTimer m_durationTimer;
    QSocketNotifier *m_signals = nullptr;
    int m_signalFd = -1;
};
