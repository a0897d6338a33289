// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logformat.h"

#include "mqttsettings.h"

#include "core/alarm/alarmrule.h"
#include "core/alarm/recordgate.h"

#include <QList>
#include <QString>
#include <QStringList>

// A meter of a lab's bench: its name in the lines and topics, and its port.
struct MeterPort {
    QString name; // letters, digits, "-" and "_"
    QString port;
};

// The command line of kalvendo-log.
struct LogOptions {
    QString port; // empty: look for the meter's bridge
    QList<MeterPort> meters; // --meter; empty: the one meter of --port
    LogFormat format = LogFormat::Csv;
    QString output; // empty: standard output
    LogEncoding encoding = LogEncoding::Utf8;
    bool crlf = false;
    qint64 count = 0; // lines; 0: no limit
    qint64 durationMs = 0; // 0: no limit
    qint64 everyMs = 0; // 0: a line per reading
    bool quiet = false;
    MqttSettings mqtt;
    QList<AlarmRule> alarms; // --alarm
    QString onAlarm; // --on-alarm: the program run when an alarm is raised or cleared
    GateRules gate; // --start-when, --stop-when, --pre: which readings are written
};

struct LogCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    LogOptions options;
    QString error; // for UsageError, one German sentence
};

// The arguments, with those of a --config file (one "--option value" a line) in front of the
// others: an option given on the command line counts over the same one in the file.
LogCommandLine parseLogCommandLine(const QStringList &arguments);

// What --help prints.
QString logHelpText();
