// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "baseunit.h"

#include <QList>
#include <QString>

#include <optional>

enum class ConditionKind { Above, Below, Outside, Inside, Overload, Silent };

// What is watched on a meter's readings. The thresholds are in the base unit of `unit`, so
// that a reading of 480 mV meets "below 0.5V". A raised alarm clears only once the value is
// back past the hysteresis; those clear points are worked out in decimal (see DecimalNumber),
// so that a reading right on one clears.
struct AlarmCondition {
    ConditionKind kind = ConditionKind::Above;
    BaseUnit unit = BaseUnit::Volt; // of the thresholds; overload and silent have none
    double limit = 0; // above, below
    double low = 0; // outside, inside: the band's ends, low <= high
    double high = 0;
    double hysteresis = 0; // >= 0
    double clearLimit = 0; // above: limit - hysteresis; below: limit + hysteresis
    double clearLow = 0; // outside: low + hysteresis; inside: low - hysteresis
    double clearHigh = 0; // outside: high - hysteresis; inside: high + hysteresis
    qint64 silenceMs = 0; // silent: how long without a reading, > 0
    qint64 forMs = 0; // how long the condition must hold before it is raised
    QString meter; // "on METER"; empty: every meter, each with a state of its own
    // As written, in one form: "below 11.8V for 2s hysteresis 0.2V on akku" (the clauses in
    // this order, one blank between the words, a value's unit right after its number).
    QString text;
};

struct AlarmRule {
    QString name; // letters, digits, "-" and "_"
    AlarmCondition condition;
};

// The names of alarms and meters go into the log's lines and MQTT topics, so they are made of
// letters, digits, "-" and "_" alone: no "/", "+", "#", ":" or blank.
bool isPlainName(QStringView name);

// "NAME: CONDITION [for DURATION] [hysteresis AMOUNT] [on METER]"; the clauses may come in any
// order, each at most once.
//   CONDITION  above X | below X | outside X..Y | inside X..Y | overload | silent DURATION
//   X, Y       a number with a unit of a quantity the meter shows: 5V, 250mA, 4.7kOhm, -10dBm,
//              50% (units: V, A, Ohm, Hz, F with the prefixes n, u, µ, m, k, M; dBm; %)
//   DURATION   a number with ms, s, min or h: 500ms, 1.5s; at most 366 days
//   AMOUNT     like X, of the condition's quantity; a plain number is in its base unit. Not
//              for overload and silent, and for outside at most half the band's width, so
//              that the alarm can clear.
//   METER      letters, digits, "-" and "_"
// Or none, with one German sentence in *error that quotes the offending text and names the
// place where it starts ("an Stelle 12", counting the characters of `text` from 1); the
// program then ends with status 2.
std::optional<AlarmRule> parseAlarmRule(const QString &text, QString *error);

// "CONDITION [for DURATION] [hysteresis AMOUNT] [on METER]" of --start-when and --stop-when;
// `option` leads the message.
std::optional<AlarmCondition> parseCondition(
    const QString &option, const QString &text, QString *error);

// The German sentence for the first name that two alarms share, or empty.
QString duplicateAlarmName(const QList<AlarmRule> &rules);
