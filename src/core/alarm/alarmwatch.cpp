// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmwatch.h"

#include "core/link/meterframe.h"

#include <algorithm>
#include <utility>

// Each meter of the run, and each meter named by a rule's "on", gets its states here, so a silence
// on it counts from startMs even if it never sends anything. A meter listed twice, or both listed
// and named, still gets one set, since statesOf finds the existing one.
AlarmWatch::AlarmWatch(QList<AlarmRule> rules, const QStringList &meters, qint64 startMs)
    : m_rules(std::move(rules))
{
    for (const QString &meter : meters)
        statesOf(meter, startMs);
    for (const AlarmRule &rule : std::as_const(m_rules))
        if (!rule.condition.meter.isEmpty())
            statesOf(rule.condition.meter, startMs);
}

// Finds the meter by name, or builds its states with one slot per rule in the rules' order, so
// that byRule[i] always belongs to m_rules[i]. A rule without "on" gets a state on every meter.
// The reference points into m_meters and holds only until another new meter is added.
AlarmWatch::MeterStates &AlarmWatch::statesOf(const QString &meter, qint64 sinceMs)
{
    for (MeterStates &states : m_meters)
        if (states.meter == meter)
            return states;
    MeterStates states{meter, {}};
    for (const AlarmRule &rule : std::as_const(m_rules)) {
        if (rule.condition.meter.isEmpty() || rule.condition.meter == meter)
            states.byRule.emplace_back(std::in_place, rule.condition, sinceMs);
        else
            states.byRule.emplace_back(std::nullopt);
    }
    m_meters.push_back(std::move(states));
    return m_meters.back();
}

AlarmEvent AlarmWatch::event(
    qsizetype rule, const QString &meter, AlarmChange change, qint64 timeMs) const
{
    AlarmEvent e;
    e.alarm = m_rules[rule].name;
    e.meter = meter;
    e.change = change;
    e.timeMs = timeMs;
    e.condition = m_rules[rule].condition.text;
    return e;
}

QList<AlarmEvent> AlarmWatch::reading(
    const QString &meter, const MeterReading &reading, qint64 arrivalMs)
{
    QList<AlarmEvent> events;
    // A meter first seen with this reading counts its silence from this same arrival, so the
    // reading cannot raise a silence (0 ms against a silenceMs > 0).
    MeterStates &states = statesOf(meter, arrivalMs);
    // Worked out once here and shared by every rule on this reading.
    const std::optional<BaseValue> shown = baseValue(reading);
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        std::optional<ConditionState> &state = states.byRule[std::size_t(i)];
        if (!state)
            continue;
        // For a silence, one reading may give both raised and cleared; it then yields two events,
        // raised first and then cleared, both at arrivalMs. Only the clear carries the reading's
        // value.
        const ConditionState::Change change = state->reading(reading, shown, arrivalMs);
        const bool silence = m_rules[i].condition.kind == ConditionKind::Silent;
        if (change.raised) {
            AlarmEvent e = event(i, meter, AlarmChange::Raised, arrivalMs);
            if (!silence) {
                e.valueText = reading.valueText;
                e.unit = reading.unit;
            }
            events.append(e);
        }
        if (change.cleared) {
            AlarmEvent e = event(i, meter, AlarmChange::Cleared, arrivalMs);
            e.valueText = reading.valueText;
            e.unit = reading.unit;
            events.append(e);
        }
    }
    return events;
}

// The minimum over every meter's states. A silence that is not raised always has a due time, so
// any rule with `silent` keeps this from being none until it is raised.
std::optional<qint64> AlarmWatch::nextDueMs() const
{
    std::optional<qint64> next;
    for (const MeterStates &states : m_meters)
        for (const std::optional<ConditionState> &state : states.byRule)
            if (const std::optional<qint64> due = state ? state->dueMs() : std::nullopt)
                next = next ? std::min(*next, *due) : *due;
    return next;
}

// Rules form the outer loop and meters the inner one; this gives the documented order. A `for`
// raised here carries the last reading that met the condition, because no reading arrives with a
// tick.
QList<AlarmEvent> AlarmWatch::tick(qint64 nowMs)
{
    QList<AlarmEvent> events;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        for (MeterStates &states : m_meters) {
            std::optional<ConditionState> &state = states.byRule[std::size_t(i)];
            if (!state || !state->tick(nowMs))
                continue;
            AlarmEvent e = event(i, states.meter, AlarmChange::Raised, nowMs);
            if (m_rules[i].condition.kind != ConditionKind::Silent) {
                e.valueText = state->matchedValueText();
                e.unit = state->matchedUnit();
            }
            events.append(e);
        }
    }
    return events;
}

// A raise of "low-akku" gives "low-akku+".
QString alarmMark(const AlarmEvent &event)
{
    return event.alarm + (event.change == AlarmChange::Raised ? u'+' : u'-');
}

QString alarmMarks(const QList<AlarmEvent> &events)
{
    QStringList marks;
    for (const AlarmEvent &e : events)
        marks << alarmMark(e);
    return marks.join(u' ');
}
