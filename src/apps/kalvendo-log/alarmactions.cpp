// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmactions.h"

#include "alarmprogram.h"

#include "core/logger/logformat.h"
#include "core/logger/logoptions.h"
#include "platform/serial/serialreader.h"

#include <QProcessEnvironment>

#include <algorithm>

AlarmActions::AlarmActions(const LogOptions &options, const QStringList &meters, qint64 startMs,
    Publish publish, Tell tell, QObject *parent)
    : QObject(parent), m_watch(options.alarms, meters, startMs), m_publish(std::move(publish)),
      m_tell(std::move(tell))
{
    if (!options.onAlarm.isEmpty())
        m_program = std::make_unique<AlarmProgram>(options.onAlarm, m_tell);
    // The clock wakes the run only when a delay or a silence is due before the next reading
    // could show it: at the meter's pace the readings do it themselves, at no cost.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &AlarmActions::clockTick);
    armClock(startMs);
}

AlarmActions::~AlarmActions() = default;

QString AlarmActions::reading(const LoggedReading &reading, qint64 arrivalMs)
{
    const QList<AlarmEvent> events
        = m_watch.reading(meterName(reading), reading.reading, arrivalMs);
    for (const AlarmEvent &event : events)
        act(event, reading.time);
    armClock(SerialReader::nowMs());
    return alarmMarks(events);
}

// A clock already set for no later than the next due time is left as it is: a silence's due
// time moves on with every reading, and a tick that comes early finds nothing and sets the
// clock again, which costs less than setting it at every reading.
void AlarmActions::armClock(qint64 nowMs)
{
    const std::optional<qint64> due = m_watch.nextDueMs();
    if (!due) {
        m_tick.stop();
        return;
    }
    if (m_tick.isActive() && m_armedForMs <= *due)
        return;
    m_armedForMs = *due;
    m_tick.start(std::chrono::milliseconds(std::max<qint64>(0, *due - nowMs)));
}

void AlarmActions::clockTick()
{
    const qint64 now = SerialReader::nowMs();
    const QDateTime wallNow = QDateTime::currentDateTime();
    for (const AlarmEvent &event : m_watch.tick(now))
        act(event, wallNow.addMSecs(event.timeMs - now));
    armClock(now);
}

void AlarmActions::act(const AlarmEvent &event, const QDateTime &time)
{
    const bool raised = event.change == AlarmChange::Raised;
    const QString value = plainNumber(event.valueText);
    const QString shown
        = value.isEmpty() ? QString() : QStringLiteral(": %1 %2").arg(value, event.unit).trimmed();
    m_tell(QStringLiteral("Alarm „%1“ an %2 %3%4 (%5)")
               .arg(event.alarm, event.meter,
                   raised ? QStringLiteral("ausgelöst") : QStringLiteral("aufgehoben"), shown,
                   event.condition));
    if (m_publish)
        m_publish(event.meter, event.alarm, alarmMessage(event, time).toUtf8());
    if (m_program) {
        QProcessEnvironment details = QProcessEnvironment::systemEnvironment();
        details.insert(QStringLiteral("KALVENDO_ALARM"), event.alarm);
        details.insert(QStringLiteral("KALVENDO_STATE"),
            raised ? QStringLiteral("raised") : QStringLiteral("cleared"));
        details.insert(QStringLiteral("KALVENDO_METER"), event.meter);
        details.insert(QStringLiteral("KALVENDO_VALUE"), value);
        details.insert(QStringLiteral("KALVENDO_UNIT"), event.unit);
        details.insert(QStringLiteral("KALVENDO_TIME"), isoTime(time));
        m_program->run(event.alarm + u'\n' + event.meter, event.alarm, details);
    }
}
