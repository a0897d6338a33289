// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logformat.h"

#include <QString>
#include <QStringList>

// The command line of kalvendo-log.
struct LogOptions {
    QString port; // empty: look for the meter's bridge
    LogFormat format = LogFormat::Csv;
    QString output; // empty: standard output
    LogEncoding encoding = LogEncoding::Utf8;
    bool crlf = false;
    qint64 count = 0; // lines; 0: no limit
    qint64 durationMs = 0; // 0: no limit
    qint64 everyMs = 0; // 0: a line per reading
    bool quiet = false;
};

struct LogCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    LogOptions options;
    QString error; // for UsageError, one German sentence
};

LogCommandLine parseLogCommandLine(const QStringList &arguments);

// What --help prints.
QString logHelpText();
