// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alarmrule.h"
#include "conditionstate.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct MeterReading;

// --start-when, --stop-when and --pre.
struct GateRules {
    std::optional<AlarmCondition> start; // none: open from the first reading on
    std::optional<AlarmCondition> stop; // none: once open, never closed
    int pre = 0; // readings kept from before the start
};

enum class GateStep {
    Hold, // closed: keep the reading among the last `pre` ones
    Open, // this reading opened the gate: write the kept ones, then this one
    Pass, // open: write it
    Close, // write it as the last one; the gate is closed again
};

// When a triggered recording starts and stops. The start and stop conditions are watched as
// alarms are (ConditionState: `for`, hysteresis, a state per meter unless "on METER" names
// one), on every reading whether the gate is open or not, and over every meter's readings:
// - The gate opens when the start condition is raised. A start that is still raised when
//   the gate closes opens it again only after it has cleared and been raised anew: one
//   crossing, one recording ("--start-when above 5V --stop-when above 8V" records each rise
//   from 5 V to 8 V once, and not every reading above 8 V afterwards).
// - The gate closes at the first reading after the one that opened it for which the stop
//   condition is raised, whether it was raised by this reading or is still raised from
//   before the gate opened: the stop condition holds, so the recording ends. That reading is
//   written as the last one.
// - Without a start condition the gate is open from the start; closed by the stop condition,
//   it stays closed.
// - Only readings count, no clock: a silence meets its condition with the reading that ends
//   it, which is then the first (for a start) or the last (for a stop) one written.
class GateTrigger {
public:
    explicit GateTrigger(GateRules rules);

    GateStep feed(const QString &meter, const MeterReading &reading, qint64 arrivalMs);
    bool isOpen() const { return m_open; }
    int pre() const { return m_rules.pre; }

private:
    struct MeterStates {
        QString meter;
        std::optional<ConditionState> start;
        std::optional<ConditionState> stop;
    };

    MeterStates &statesOf(const QString &meter, qint64 sinceMs);

    GateRules m_rules;
    bool m_open;
    std::vector<MeterStates> m_meters;
};

// The gate with the records the caller writes, whatever they are (a line with its alarm
// marks, say): what feed returns is to be written, in order. The `pre` records before the
// start are the last ones that arrived before it, of every meter; after a stop they are
// gathered afresh.
template <typename Record> class RecordGate {
public:
    explicit RecordGate(GateRules rules) : m_trigger(std::move(rules)) { }

    QList<Record> feed(
        const QString &meter, const MeterReading &reading, qint64 arrivalMs, Record record)
    {
        QList<Record> toWrite;
        switch (m_trigger.feed(meter, reading, arrivalMs)) {
        case GateStep::Hold:
            if (m_trigger.pre() > 0) {
                if (m_kept.size() >= m_trigger.pre())
                    m_kept.removeFirst();
                m_kept.append(std::move(record));
            }
            break;
        case GateStep::Open:
            toWrite.swap(m_kept);
            toWrite.append(std::move(record));
            break;
        case GateStep::Pass:
        case GateStep::Close:
            toWrite.append(std::move(record));
            break;
        }
        return toWrite;
    }

    bool isOpen() const { return m_trigger.isOpen(); }

private:
    GateTrigger m_trigger;
    QList<Record> m_kept;
};
