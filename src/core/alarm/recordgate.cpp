// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordgate.h"

#include "core/link/meterframe.h"

// Without a start condition the gate is open from the beginning.
GateTrigger::GateTrigger(GateRules rules) : m_rules(std::move(rules)), m_open(!m_rules.start) { }

// A start or stop condition with "on METER" gets a state only on that meter, and otherwise on
// every meter. Either may be absent on a given meter.
GateTrigger::MeterStates &GateTrigger::statesOf(const QString &meter, qint64 sinceMs)
{
    for (MeterStates &states : m_meters)
        if (states.meter == meter)
            return states;
    const auto appliesTo = [&meter](const std::optional<AlarmCondition> &condition) {
        return condition && (condition->meter.isEmpty() || condition->meter == meter);
    };
    MeterStates states{meter, {}, {}};
    if (appliesTo(m_rules.start))
        states.start.emplace(*m_rules.start, sinceMs);
    if (appliesTo(m_rules.stop))
        states.stop.emplace(*m_rules.stop, sinceMs);
    m_meters.push_back(std::move(states));
    return m_meters.back();
}

// Both states see every reading whether the gate is open or not, so a `for`, a silence and the
// hysteresis keep running across an open and a close. A start is raised only once until it clears,
// so after a close the gate opens again only when the start condition has cleared and been met
// anew.
GateStep GateTrigger::feed(const QString &meter, const MeterReading &reading, qint64 arrivalMs)
{
    MeterStates &states = statesOf(meter, arrivalMs);
    const ConditionState::Change start
        = states.start ? states.start->reading(reading, arrivalMs) : ConditionState::Change{};
    const ConditionState::Change stop
        = states.stop ? states.stop->reading(reading, arrivalMs) : ConditionState::Change{};
    if (!m_open) {
        if (!start.raised)
            return GateStep::Hold;
        m_open = true;
        return GateStep::Open;
    }
    // A stop that is still raised closes the gate too. If the gate opened while stop was raised,
    // it therefore closes on the next reading.
    if (stop.raised || (states.stop && states.stop->isRaised())) {
        m_open = false;
        return GateStep::Close;
    }
    return GateStep::Pass;
}
