// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/alarm/alarmwatch.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class AlarmProgram;
struct LogOptions;
struct LoggedReading;

// The alarms of a run at work: every meter's readings and the clock are watched, and each
// raise and clear is told on standard error (the journal, under systemd), handed to the
// broker and to the --on-alarm program. What marks the reading's line comes back to the
// caller.
class AlarmActions final : public QObject {
    Q_OBJECT
public:
    // meter, alarm name, the message
    using Publish = std::function<void(const QString &, const QString &, const QByteArray &)>;
    using Tell = std::function<void(const QString &)>;

    // meters: the names of the run's meters; startMs: the monotonic clock at the start, from
    // which a meter that never sends is silent.
    AlarmActions(const LogOptions &options, const QStringList &meters, qint64 startMs,
        Publish publish, Tell tell, QObject *parent = nullptr);
    ~AlarmActions() override;

    // The marks of the alarms this reading raised or cleared ("akku+ strom-"), for its line.
    QString reading(const LoggedReading &reading, qint64 arrivalMs);

private:
    void act(const AlarmEvent &event, const QDateTime &time);
    void clockTick();
    void armClock(qint64 nowMs);

    AlarmWatch m_watch;
    Publish m_publish;
    Tell m_tell;
    std::unique_ptr<AlarmProgram> m_program;
    QTimer m_tick;
    qint64 m_armedForMs = 0; // when m_tick is set to go off
};
