// SPDX-License-Identifier: GPL-3.0-or-later
#include "conditionstate.h"

#include "core/link/meterframe.h"

#include <utility>

namespace {

// Between: not met, but not back past the hysteresis either. Unknown: no value to judge.
enum class Verdict { Meets, Clears, Between, Unknown };

Verdict judge(
    const AlarmCondition &c, const MeterReading &reading, const std::optional<BaseValue> &shown)
{
    if (c.kind == ConditionKind::Overload)
        return reading.overload ? Verdict::Meets : Verdict::Clears;
    if (!shown || shown->unit != c.unit)
        return Verdict::Unknown;
    const double v = shown->value;
    bool meets = false;
    bool clears = false;
    switch (c.kind) {
    case ConditionKind::Above:
        meets = v > c.limit;
        clears = v <= c.clearLimit;
        break;
    case ConditionKind::Below:
        meets = v < c.limit;
        clears = v >= c.clearLimit;
        break;
    case ConditionKind::Outside:
        meets = v < c.low || v > c.high;
        clears = c.clearLow <= v && v <= c.clearHigh;
        break;
    case ConditionKind::Inside:
        meets = c.low <= v && v <= c.high;
        clears = v < c.clearLow || v > c.clearHigh;
        break;
    case ConditionKind::Overload:
    case ConditionKind::Silent:
        return Verdict::Unknown;
    }
    return meets ? Verdict::Meets : clears ? Verdict::Clears : Verdict::Between;
}

} // namespace

ConditionState::ConditionState(AlarmCondition condition, qint64 sinceMs)
    : m_condition(std::move(condition)), m_lastArrivalMs(sinceMs)
{
}

ConditionState::Change ConditionState::reading(const MeterReading &reading, qint64 arrivalMs)
{
    return this->reading(reading, baseValue(reading), arrivalMs);
}

ConditionState::Change ConditionState::reading(
    const MeterReading &reading, const std::optional<BaseValue> &shown, qint64 arrivalMs)
{
    Change change;
    // With silenceMs 5000 and a last arrival at 1000, a reading at 7000 both raises and clears. If
    // a tick raised it first, this reading only clears it. Every reading restarts the count.
    if (m_condition.kind == ConditionKind::Silent) {
        change.raised = !m_raised && arrivalMs - m_lastArrivalMs >= m_condition.silenceMs;
        change.cleared = m_raised || change.raised;
        m_raised = false;
        m_lastArrivalMs = arrivalMs;
        return change;
    }
    // A raised alarm ignores further meeting readings, so values that dither give no repeats. The
    // pending start is kept from the first meeting reading. With a `for` of 0, the same reading
    // raises it.
    switch (judge(m_condition, reading, shown)) {
    case Verdict::Meets:
        if (m_raised)
            break;
        if (!m_pending) {
            m_pending = true;
            m_pendingSinceMs = arrivalMs;
        }
        // This is updated on each meeting reading, so a raise by a tick carries the latest one.
        m_matchedValueText = reading.valueText;
        m_matchedUnit = reading.unit;
        if (arrivalMs - m_pendingSinceMs >= m_condition.forMs) {
            m_pending = false;
            m_raised = change.raised = true;
        }
        break;
    case Verdict::Clears:
        m_pending = false;
        change.cleared = m_raised;
        m_raised = false;
        break;
    case Verdict::Between:
    // These break a pending `for` but leave a raised alarm as it is: only a Clears verdict ends
    // it.
    case Verdict::Unknown:
        m_pending = false;
        break;
    }
    return change;
}

// A silence raised here stays raised, and so is no longer due, until the next reading clears it.
bool ConditionState::tick(qint64 nowMs)
{
    if (m_raised)
        return false;
    if (m_condition.kind == ConditionKind::Silent) {
        m_raised = nowMs - m_lastArrivalMs >= m_condition.silenceMs;
        return m_raised;
    }
    if (!m_pending || nowMs - m_pendingSinceMs < m_condition.forMs)
        return false;
    m_pending = false;
    m_raised = true;
    return true;
}

std::optional<qint64> ConditionState::dueMs() const
{
    if (m_raised)
        return std::nullopt;
    if (m_condition.kind == ConditionKind::Silent)
        return m_lastArrivalMs + m_condition.silenceMs;
    if (m_pending)
        return m_pendingSinceMs + m_condition.forMs;
    return std::nullopt;
}
