// SPDX-License-Identifier: GPL-3.0-or-later
#include "logformat.h"

#include "core/files/logfiles.h"
#include "core/log/gvarmod.h"
#include "core/time/localeforms.h"

#include <QStringList>

#include <cstdlib>

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

QString boolText(bool b)
{
    return b ? kTrue : kFalse;
}

QString minMaxText(int mode)
{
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

// The time of arrival to the second, with the offset of local time then, always as
// +hh:mm (also +00:00 where Qt would write Z).
QString isoTime(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString jsonNumberOrNull(const QString &number)
{
    return number.isEmpty() ? QStringLiteral("null") : number;
}

QString csvLine(const LoggedReading &r, const IntervalSummary *summary)
{
    const MeterReading &m = r.reading;
    QStringList fields{QString::number(r.nr), isoTime(r.time), csvField(r.texts.funcName),
        csvField(m.valueText), csvField(r.texts.unit), plainNumber(m), boolText(m.overload),
        boolText(m.autoRange), boolText(m.hold), boolText(m.relative), minMaxText(m.minMaxMode)};
    if (summary)
        fields << QString::number(summary->count) << summary->min << summary->max << summary->mean;
    return fields.join(u',');
}

QString jsonLine(const LoggedReading &r, const IntervalSummary *summary)
{
    const MeterReading &m = r.reading;
    QString line = QStringLiteral("{\"nr\":") + QString::number(r.nr) + QStringLiteral(",\"time\":")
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
    line += u'}';
    return line;
}

QString tsvLine(const LoggedReading &r, const LocaleForms &forms)
{
    ReadingRecord record;
    record.nr = std::int32_t(r.nr);
    record.funcName = r.texts.funcName;
    record.valueText = r.reading.valueText;
    record.unit = r.texts.unit;
    record.stamp = forms.stamp(r.time.date(), r.time.time());
    QString line;
    appendTabExportLine(line, record);
    if (r.nr != record.nr) // beyond the export's 32-bit numbers, a long run still counts on
        line.replace(0, QString::number(record.nr).size(), QString::number(r.nr));
    return line;
}

} // namespace

LoggedReading loggedReading(qint64 nr, const QDateTime &time, const MeterReading &reading)
{
    return {nr, time, reading, recordTexts(reading)};
}

QString plainNumber(const MeterReading &reading)
{
    if (reading.overload)
        return {};
    const QString &text = reading.valueText;
    const bool negative = text.startsWith(u'-');
    QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    qsizetype point = digits.indexOf(u'.');
    QStringView whole = point < 0 ? digits : digits.left(point);
    QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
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

QString headerLine(LogFormat format, bool withSummary)
{
    switch (format) {
    case LogFormat::Csv:
        return withSummary ? QStringLiteral("nr,time,function,value_text,unit,value,overload,"
                                            "auto,hold,rel,minmax,count,min,max,mean")
                           : QStringLiteral("nr,time,function,value_text,unit,value,overload,"
                                            "auto,hold,rel,minmax");
    case LogFormat::Tsv:
        return tabExportHeader();
    case LogFormat::JsonLines:
        return {};
    }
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
    }
    return {};
}

QByteArray encodeLine(const QString &line, LogFormat format, LogEncoding encoding, bool crlf)
{
    QByteArray bytes = encoding == LogEncoding::Cp1252 ? toCodePage(line) : line.toUtf8();
    if (crlf || format == LogFormat::Csv)
        bytes += '\r';
    bytes += '\n';
    return bytes;
}

QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString out = text;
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
