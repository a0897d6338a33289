// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmactions.h"

#include "alarmprogram.h"

#include "core/logger/logformat.h"
#include "core/logger/logoptions.h"
#include "platform/serial/serialreader.h"

#include <QProcessEnvironment>

#include <algorithm>

namespace {

// Delays and silences are checked this often between readings.
constexpr int kTickMs = 100;

bool needsClock(const QList<AlarmRule> &rules)
{
    return std::any_of(rules.begin(), rules.end(), [](const AlarmRule &rule) {
        return rule.condition.kind == ConditionKind::Silent || rule.condition.forMs > 0;
    });
}

} // namespace

AlarmActions::AlarmActions(const LogOptions &options, const QStringList &meters, qint64 startMs,
    Publish publish, Tell tell, QObject *parent)
    : QObject(parent), m_watch(options.alarms, meters, startMs), m_publish(std::move(publish)),
      m_tell(std::move(tell))
{
    if (!options.onAlarm.isEmpty())
        m_program = std::make_unique<AlarmProgram>(options.onAlarm, m_tell);
    if (needsClock(options.alarms)) {
        connect(&m_tick, &QTimer::timeout, this, &AlarmActions::clockTick);
        m_tick.start(kTickMs);
    }
}

AlarmActions::~AlarmActions() = default;

QString AlarmActions::reading(const LoggedReading &reading, qint64 arrivalMs)
{
    const QList<AlarmEvent> events
        = m_watch.reading(meterName(reading), reading.reading, arrivalMs);
    for (const AlarmEvent &event : events)
        act(event, reading.time);
    return alarmMarks(events);
}

void AlarmActions::clockTick()
{
    const qint64 now = SerialReader::nowMs();
    const QDateTime wallNow = QDateTime::currentDateTime();
    for (const AlarmEvent &event : m_watch.tick(now))
        act(event, wallNow.addMSecs(event.timeMs - now));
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
