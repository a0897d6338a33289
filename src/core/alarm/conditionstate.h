// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alarmrule.h"

#include <QString>

#include <optional>

struct MeterReading;

// One condition watched on the readings of one meter: raised once, when it has held for its
// `for`; cleared once, when the value is back past the hysteresis. No repeats in between, so
// values that dither around the limit raise it once.
//
// - A reading that shows no value of the condition's quantity (overloaded, a function or
//   range the meter's tables do not know, or another quantity: a current against a voltage
//   limit) never meets it. It breaks a pending `for`, since the condition was not seen to hold
//   all along; but it does not clear a raised alarm either: it cannot show the value is back.
//   The alarm clears with the next reading of the quantity that is back past the hysteresis.
// - `for D`: from the first reading that meets the condition, every reading since has met it,
//   and D has passed. A tick may raise it as well as a reading: a meter that reads slowly, or
//   has stopped, has not shown the condition to end. Such a raise carries the last reading
//   that met the condition.
// - Clearing takes no delay: the first reading back past the hysteresis clears.
// - `overload`: met by an overloaded reading, cleared by any other one.
// - `silent D`: raised when no reading has arrived for D, on a tick or on the reading that
//   ends the silence (a late tick must not lose it: that reading then both raises and
//   clears); cleared by the next reading.
class ConditionState {
public:
    struct Change {
        bool raised = false;
        bool cleared = false; // when both: a silence that the reading itself ended
    };

    // sinceMs: from when the meter's silence counts before its first reading.
    ConditionState(AlarmCondition condition, qint64 sinceMs);

    Change reading(const MeterReading &reading, qint64 arrivalMs);
    // The same with the reading's value in its base unit already worked out (baseValue), as
    // the caller of many conditions on one reading does once.
    Change reading(
        const MeterReading &reading, const std::optional<BaseValue> &shown, qint64 arrivalMs);
    // Whether it was raised now: a `for` that has held long enough, or a silence.
    bool tick(qint64 nowMs);
    // When a tick would raise it if no reading came first; none when no tick can.
    std::optional<qint64> dueMs() const;

    bool isRaised() const { return m_raised; }
    // The last reading that met the condition, as the display showed it.
    const QString &matchedValueText() const { return m_matchedValueText; }
    const QString &matchedUnit() const { return m_matchedUnit; }

private:
    AlarmCondition m_condition;
    bool m_raised = false;
    bool m_pending = false; // met, waiting for its `for`
    qint64 m_pendingSinceMs = 0;
    qint64 m_lastArrivalMs = 0;
    QString m_matchedValueText;
    QString m_matchedUnit;
};
