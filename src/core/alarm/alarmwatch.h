// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alarmrule.h"
#include "conditionstate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct MeterReading;

enum class AlarmChange { Raised, Cleared };

struct AlarmEvent {
    QString alarm; // the rule's name
    QString meter;
    AlarmChange change = AlarmChange::Raised;
    // The reading the change rests on, as the display shows it: the one that raised or cleared
    // the alarm, or for a `for` raised on a tick the last one that met the condition. Empty
    // for a silence raised: no reading shows it.
    QString valueText;
    QString unit;
    qint64 timeMs = 0; // the reading's arrival, or the tick's time
    QString condition; // the rule's condition, as AlarmCondition::text
};

// The alarms of a run, on every meter's readings: each rule has a state of its own on each
// meter it applies to (ConditionState says when it is raised and cleared). Pure: the caller
// hands in the readings with their arrival and the clock's ticks, and gets the changes back.
class AlarmWatch {
public:
    // meters: those of the run, whose silence counts from startMs even before they send
    // anything; a meter named by a rule's "on" counts so too. Another meter gets its states
    // with its first reading.
    explicit AlarmWatch(QList<AlarmRule> rules, const QStringList &meters = {}, qint64 startMs = 0);

    // The changes this reading brings to its meter's alarms, in the rules' order.
    QList<AlarmEvent> reading(const QString &meter, const MeterReading &reading, qint64 arrivalMs);
    // The `for` delays and silences that have run out by now: rules in order, then meters in
    // the order they became known.
    QList<AlarmEvent> tick(qint64 nowMs);
    // When the next tick has something to raise, unless a reading comes first: the earliest
    // end of a pending `for` or of a silence. None when no tick can raise anything now.
    std::optional<qint64> nextDueMs() const;

private:
    struct MeterStates {
        QString meter;
        // By the rules' index; none where the rule is for another meter.
        std::vector<std::optional<ConditionState>> byRule;
    };

    MeterStates &statesOf(const QString &meter, qint64 sinceMs);
    AlarmEvent event(qsizetype rule, const QString &meter, AlarmChange change, qint64 timeMs) const;

    QList<AlarmRule> m_rules;
    std::vector<MeterStates> m_meters;
};

// "NAME+" for a raise, "NAME-" for a clear.
QString alarmMark(const AlarmEvent &event);
// The cell that marks a reading's line: the marks of the changes the reading brought, joined
// by a blank, in the order given (AlarmWatch::reading gives the rules' order).
QString alarmMarks(const QList<AlarmEvent> &events);
