// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/meterframe.h"
#include "core/log/recordtexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class LocaleForms;

// The line formats of the headless logger. Every reading becomes one line; the texts kept
// with it follow the same rule as the windowed program's log (recordTexts).
enum class LogFormat { Csv, Tsv, JsonLines };
enum class LogEncoding { Utf8, Cp1252 };

// One reading as the logger writes it: its number in this run, when it arrived, the frame
// decoded and the texts the log keeps of it.
struct LoggedReading {
    qint64 nr = 0;
    QDateTime time; // local time
    MeterReading reading;
    RecordTexts texts;
};
LoggedReading loggedReading(qint64 nr, const QDateTime &time, const MeterReading &reading);

// The value text read as a plain decimal number: "-012.34" gives "-12.34", "0.0000" gives
// "0", "01234" gives "1234". Made from the text, not from count times factor, so that it
// never shows the binary rounding of the product (0.30000000000000004). Empty when the
// reading is an overload.
QString plainNumber(const MeterReading &reading);

// What --every adds to the interval's last reading, over the interval's readings of the
// same function and range: how many there were, and the extremes and the mean of those that
// were no overload (empty when none).
struct IntervalSummary {
    int count = 0;
    QString min;
    QString max;
    QString mean;
};

// The header line and a reading's line, without the line end. A summary adds the four
// columns of an interval in csv and JSON Lines; the tab export has no room for them.
QString headerLine(LogFormat format, bool withSummary);
QString readingLine(LogFormat format, const LoggedReading &reading, const LocaleForms &forms,
    const IntervalSummary *summary = nullptr);

// A line as bytes in the encoding asked for, with its line end: CR LF always in csv (as
// RFC 4180 has it), and in the other formats when asked for.
QByteArray encodeLine(const QString &line, LogFormat format, LogEncoding encoding, bool crlf);

// One field of a csv line, quoted where RFC 4180 wants it.
QString csvField(const QString &text);
// A JSON string literal, quotes included.
QString jsonString(const QString &text);
