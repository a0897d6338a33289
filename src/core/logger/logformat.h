// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/alarm/alarmwatch.h"
#include "core/link/meterframe.h"
#include "core/log/recordtexts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class LocaleForms;

// The line formats of the headless logger. Every reading becomes one line; the texts kept
// with it follow the same rule as the windowed program's log (recordTexts).
enum class LogFormat { Csv, Tsv, JsonLines, Influx };
enum class LogEncoding { Utf8, Cp1252 };

// One reading as the logger writes it: its number in this run (the meter's own count when
// several meters log), when it arrived, the frame decoded, the texts the log keeps of it and
// the name of the meter it came from.
struct LoggedReading {
    qint64 nr = 0;
    QDateTime time; // local time
    MeterReading reading;
    RecordTexts texts;
    QString meter; // given with --meter; empty for the one meter of a plain run
    // The alarms this reading raised or cleared ("akku+ strom-"), in csv and JSON Lines; none
    // when the run watches no alarms, and then the column is not there.
    std::optional<QString> alarm;
};
LoggedReading loggedReading(
    qint64 nr, const QDateTime &time, const MeterReading &reading, const QString &meter = {});

// The meter's name where a line or a message must name one and none was given.
inline QString meterName(const QString &given)
{
    return given.isEmpty() ? QStringLiteral("meter") : given;
}
inline QString meterName(const LoggedReading &reading)
{
    return meterName(reading.meter);
}

// The value text read as a plain decimal number: "-012.34" gives "-12.34", "0.0000" gives
// "0", "01234" gives "1234". Made from the text, not from count times factor, so that it
// never shows the binary rounding of the product (0.30000000000000004). Empty when the
// reading is an overload.
QString plainNumber(const MeterReading &reading);
// The same of a value text as the display shows it; empty for an overload (".OL").
QString plainNumber(const QString &valueText);

// An alarm's change as it is published: {"state":"raised","value":11.79,"unit":"V",
// "time":…,"condition":"below 11.8V"}; the value is null where no reading shows it (a silence,
// an overload).
QString alarmMessage(const AlarmEvent &event, const QDateTime &time);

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
// columns of an interval in csv, JSON Lines and line protocol; the tab export has no room for
// them. With meters named, csv, tsv and JSON Lines start each line with the meter's name.
// Line protocol has no header and always names the meter. With alarms watched, csv and JSON
// Lines end each line with the alarms the reading raised or cleared.
QString headerLine(
    LogFormat format, bool withSummary, bool withMeter = false, bool withAlarm = false);
QString readingLine(LogFormat format, const LoggedReading &reading, const LocaleForms &forms,
    const IntervalSummary *summary = nullptr);

// A reading as it is published: its JSON Lines object, the meter named first whether or not
// one was given, and the start of the run last, so that a consumer tells a message sent again
// (the same run and nr) from a new reading.
QString publishedReading(const LoggedReading &reading, const QDateTime &runStart);

// The time of arrival to the second, with the offset of local time then, always as +hh:mm.
QString isoTime(const QDateTime &time);

// A line as bytes in the encoding asked for, with its line end: CR LF always in csv (as
// RFC 4180 has it), and in the other formats when asked for.
QByteArray encodeLine(const QString &line, LogFormat format, LogEncoding encoding, bool crlf);

// One field of a csv line, quoted where RFC 4180 wants it.
QString csvField(const QString &text);
// A JSON string literal, quotes included.
QString jsonString(const QString &text);
// InfluxDB line protocol: a tag's key or value, or a field's key, with commas, equal signs
// and spaces escaped; a string field's value, quoted, with quotes and backslashes escaped.
QString influxName(const QString &text);
QString influxString(const QString &text);
