// SPDX-License-Identifier: GPL-3.0-or-later
#include "logformat.h"

#include "core/files/logfiles.h"
#include "core/log/gvarmod.h"
#include "core/time/localeforms.h"

#include <QStringList>

#include <cstdlib>
#include <utility>

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

QString boolText(bool b)
{
    return b ? kTrue : kFalse;
}

QString minMaxText(int mode)
{
    // Mode 0, and any value outside 1 to 3, gives empty text: an empty csv column and "" in JSON.
    switch (mode) {
    case 1:
        return QStringLiteral("MAX");
    case 2:
        return QStringLiteral("MIN");
    case 3:
        return QStringLiteral("MAX-MIN");
    default:
        return {};
    }
}

} // namespace

// Also +00:00 where Qt would write Z.
QString isoTime(const QDateTime &time)
{
    // The offset is in seconds. −5400 gives 90 minutes and so "-01:30"; UTC gives "+00:00". Any
    // leftover seconds of an offset are dropped.
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QString jsonNumberOrNull(const QString &number)
{
    // An empty number, from an overload or an interval with no valued reading, becomes JSON null,
    // not an empty token, which would be invalid.
    return number.isEmpty() ? QStringLiteral("null") : number;
}

QString csvLine(const LoggedReading &r, const IntervalSummary *summary)
{
    const MeterReading &m = r.reading;
    QStringList fields;
    // The meter column appears only when a name is set, so headerLine's withMeter must agree with
    // whether the readings carry one.
    if (!r.meter.isEmpty())
        fields << csvField(r.meter);
    fields << QStringList{QString::number(r.nr), isoTime(r.time), csvField(r.texts.funcName),
        csvField(m.valueText), csvField(r.texts.unit), plainNumber(m), boolText(m.overload),
        boolText(m.autoRange), boolText(m.hold), boolText(m.relative), minMaxText(m.minMaxMode)};
    if (summary)
        fields << QString::number(summary->count) << summary->min << summary->max << summary->mean;
    if (r.alarm)
        fields << csvField(*r.alarm);
    return fields.join(u',');
}

// The keys of a reading's JSON object, from "nr" on, without the braces.
QString jsonKeys(const LoggedReading &r, const IntervalSummary *summary)
{
    const MeterReading &m = r.reading;
    // jsonKeys is shared by jsonLine and publishedReading, so both carry the same keys in the same
    // order. value is null for an overload.
    QString line = QStringLiteral("\"nr\":") + QString::number(r.nr) + QStringLiteral(",\"time\":")
        + jsonString(isoTime(r.time)) + QStringLiteral(",\"function\":")
        + jsonString(r.texts.funcName) + QStringLiteral(",\"value_text\":")
        + jsonString(m.valueText) + QStringLiteral(",\"unit\":") + jsonString(r.texts.unit)
        + QStringLiteral(",\"value\":") + jsonNumberOrNull(plainNumber(m))
        + QStringLiteral(",\"overload\":") + boolText(m.overload) + QStringLiteral(",\"auto\":")
        + boolText(m.autoRange) + QStringLiteral(",\"hold\":") + boolText(m.hold)
        + QStringLiteral(",\"rel\":") + boolText(m.relative) + QStringLiteral(",\"minmax\":")
        + jsonString(minMaxText(m.minMaxMode));
    if (summary)
        line += QStringLiteral(",\"count\":") + QString::number(summary->count)
            + QStringLiteral(",\"min\":") + jsonNumberOrNull(summary->min)
            + QStringLiteral(",\"max\":") + jsonNumberOrNull(summary->max)
            + QStringLiteral(",\"mean\":") + jsonNumberOrNull(summary->mean);
    // The alarm key, present only while alarms are watched, always comes last.
    if (r.alarm)
        line += QStringLiteral(",\"alarm\":") + jsonString(*r.alarm);
    return line;
}

QString jsonLine(const LoggedReading &r, const IntervalSummary *summary)
{
    const QString meter
        = r.meter.isEmpty() ? QString() : QStringLiteral("\"meter\":") + jsonString(r.meter) + u',';
    return u'{' + meter + jsonKeys(r, summary) + u'}';
}

// kalvendo,meter=…,function=…,unit=… value=…,value_text="…",overload=…,auto=…,hold=…,rel=…,nr=…i
// followed by the arrival in nanoseconds. An empty tag is left out: the protocol has none.
QString influxLine(const LoggedReading &r, const IntervalSummary *summary)
{
    const MeterReading &m = r.reading;
    // The meter tag is always written, falling back to "meter". The function and unit tags are
    // skipped when a reading's texts are empty.
    QString line = QStringLiteral("kalvendo,meter=") + influxName(meterName(r));
    if (!r.texts.funcName.isEmpty())
        line += QStringLiteral(",function=") + influxName(r.texts.funcName);
    if (!r.texts.unit.isEmpty())
        line += QStringLiteral(",unit=") + influxName(r.texts.unit);
    QStringList fields;
    const QString value = plainNumber(m);
    // Line protocol has no null, so an overload simply has no value field.
    if (!value.isEmpty())
        fields << QStringLiteral("value=") + value;
    fields << QStringLiteral("value_text=") + influxString(m.valueText)
           << QStringLiteral("overload=") + boolText(m.overload)
           << QStringLiteral("auto=") + boolText(m.autoRange)
           << QStringLiteral("hold=") + boolText(m.hold)
           << QStringLiteral("rel=") + boolText(m.relative) << QStringLiteral("nr=%1i").arg(r.nr);
    if (summary) {
        fields << QStringLiteral("count=%1i").arg(summary->count);
        for (const auto &[key, number] : {std::pair{"min", summary->min},
                 std::pair{"max", summary->max}, std::pair{"mean", summary->mean}})
            if (!number.isEmpty())
                fields << QLatin1String(key) + u'=' + number;
    }
    // The timestamp is milliseconds times 10^6, giving nanoseconds in a qint64. This holds for
    // times up to the year 2262.
    return line + u' ' + fields.join(u',') + u' '
        + QString::number(r.time.toMSecsSinceEpoch() * 1000000);
}

QString tsvLine(const LoggedReading &r, const LocaleForms &forms)
{
    // A ReadingRecord is filled so that appendTabExportLine writes the same line as the tab
    // export. Its value field stays 0.
    ReadingRecord record;
    record.nr = std::int32_t(r.nr);
    record.funcName = r.texts.funcName;
    record.valueText = r.reading.valueText;
    record.unit = r.texts.unit;
    record.stamp = forms.stamp(r.time.date(), r.time.time());
    QString line;
    appendTabExportLine(line, record);
    // The replacement writes over the leading characters, as many as the truncated number's text
    // has, with the full number. The meter is prepended only after this, so position 0 is still
    // the number.
    if (r.nr != record.nr) // beyond the export's 32-bit numbers, a long run still counts on
        line.replace(0, QString::number(record.nr).size(), QString::number(r.nr));
    if (!r.meter.isEmpty())
        line.prepend(r.meter + u'\t');
    return line;
}

} // namespace

LoggedReading loggedReading(
    qint64 nr, const QDateTime &time, const MeterReading &reading, const QString &meter)
{
    // alarm starts empty; a run that watches alarms sets it afterwards.
    return {nr, time, reading, recordTexts(reading), meter, std::nullopt};
}

QString publishedReading(const LoggedReading &reading, const QDateTime &runStart)
{
    // meterName supplies "meter" when no name was given, so a published message always names its
    // meter. The run's start follows the reading's keys.
    return QStringLiteral("{\"meter\":") + jsonString(meterName(reading)) + u','
        + jsonKeys(reading, nullptr) + QStringLiteral(",\"run\":") + jsonString(isoTime(runStart))
        + u'}';
}

QString plainNumber(const MeterReading &reading)
{
    return reading.overload ? QString() : plainNumber(reading.valueText);
}

QString alarmMessage(const AlarmEvent &event, const QDateTime &time)
{
    return QStringLiteral("{\"state\":")
        + jsonString(event.change == AlarmChange::Raised ? QStringLiteral("raised")
                                                         : QStringLiteral("cleared"))
        + QStringLiteral(",\"value\":") + jsonNumberOrNull(plainNumber(event.valueText))
        + QStringLiteral(",\"unit\":") + jsonString(event.unit) + QStringLiteral(",\"time\":")
        + jsonString(isoTime(time)) + QStringLiteral(",\"condition\":")
        + jsonString(event.condition) + u'}';
}

QString plainNumber(const QString &text)
{
    // Any text containing "OL" counts as an overload, ".OL" among them.
    if (text.isEmpty() || text.contains(QLatin1String("OL")))
        return {};
    const bool negative = text.startsWith(u'-');
    QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    qsizetype point = digits.indexOf(u'.');
    QStringView whole = point < 0 ? digits : digits.left(point);
    QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    // The loop stops at one character, so a whole part of "000" becomes "0", not empty.
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // A text such as ".5" has no whole part, and it is written "0.5".
    if (whole.isEmpty())
        whole = u"0";
    QString out;
    // A display of zero is zero, whatever its sign.
    if (negative && !(whole == u"0" && fraction.isEmpty()))
        out += u'-';
    out += whole;
    if (!fraction.isEmpty()) {
        out += u'.';
        out += fraction;
    }
    return out;
}

QString headerLine(LogFormat format, bool withSummary, bool withMeter, bool withAlarm)
{
    const QString meter = withMeter ? QStringLiteral("meter") : QString();
    switch (format) {
    case LogFormat::Csv:
        // The column order here must match csvLine: meter, the eleven reading columns, the four
        // summary columns, then alarm.
        return (withMeter ? meter + u',' : QString())
            + (withSummary ? QStringLiteral("nr,time,function,value_text,unit,value,overload,"
                                            "auto,hold,rel,minmax,count,min,max,mean")
                           : QStringLiteral("nr,time,function,value_text,unit,value,overload,"
                                            "auto,hold,rel,minmax"))
            + (withAlarm ? QStringLiteral(",alarm") : QString());
    case LogFormat::Tsv:
        // The tab header never has summary or alarm columns, matching tsvLine, which ignores both.
        return (withMeter ? meter + u'\t' : QString()) + tabExportHeader();
    case LogFormat::JsonLines:
    case LogFormat::Influx:
        // JSON Lines and line protocol have no header line, so both get empty text.
        return {};
    }
    // This is reached only by a value outside the enum's four.
    return {};
}

QString readingLine(LogFormat format, const LoggedReading &reading, const LocaleForms &forms,
    const IntervalSummary *summary)
{
    switch (format) {
    case LogFormat::Csv:
        return csvLine(reading, summary);
    case LogFormat::Tsv:
        return tsvLine(reading, forms);
    case LogFormat::JsonLines:
        return jsonLine(reading, summary);
    case LogFormat::Influx:
        return influxLine(reading, summary);
    }
    return {};
}

QByteArray encodeLine(const QString &line, LogFormat format, LogEncoding encoding, bool crlf)
{
    QByteArray bytes = encoding == LogEncoding::Cp1252 ? toCodePage(line) : line.toUtf8();
    // CR is appended before LF, so the line ends in CR LF in csv whatever crlf says.
    if (crlf || format == LogFormat::Csv)
        bytes += '\r';
    bytes += '\n';
    return bytes;
}

QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    // A field is quoted if it contains any comma, quote, CR or LF.
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString out = text;
    // Inner quotes are doubled: a"b becomes "a""b".
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString influxName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u',' || c == u'=' || c == u' ')
            out += u'\\';
        out += c;
    }
    return out;
}

QString influxString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        // Only quotes and backslashes are escaped inside the quotes; commas, spaces and equals
        // signs are kept as they are.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}
