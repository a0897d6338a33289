// SPDX-License-Identifier: GPL-3.0-or-later
#include "logfiles.h"

#include "core/log/gvarmod.h"
#include "core/time/localeforms.h"

#include <QStringEncoder>

namespace {

// Builds the bytes of the log's two files from the records in vars.log, read from index 1 through
// recordCount: the text report is a title with the date and time given, a blank line, then one
// line per record; the tab export is a header, then each record's five fields separated by tabs.
// Each file is assembled as one QString with CR LF after every line and encoded only at the end by
// toCodePage.
constexpr QStringView kLineEnd = u"\r\n";
constexpr qsizetype kTypicalLine = 48;

} // namespace

QByteArray toCodePage(const QString &text)
{
    // The files are 8-bit text in the code page the logs have always been read in.
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

QString tabExportHeader()
{
    return QStringLiteral("NO.\tFunk\tDaten\tGerät\tZeit");
}

void appendTabExportLine(QString &text, const ReadingRecord &r)
{
    text += QString::number(r.nr);
    text += u'\t';
    text += r.funcName;
    text += u'\t';
    text += r.valueText;
    text += u'\t';
    text += r.unit;
    text += u'\t';
    text += r.stamp;
}

QByteArray textReportBytes(
    const GVarMod &vars, const QString &title, const LocaleForms &forms, const QDateTime &now)
{
    const int count = vars.recordCount;
    QString text;
    // Only a capacity guess, 64 for the heading and 48 per record, so 100 records reserve 4864
    // characters; longer lines just make the string grow.
    text.reserve(64 + qsizetype(count) * kTypicalLine);
    text += title;
    text += forms.shortDate(now.date());
    text += forms.longTime(now.time());
    text += kLineEnd;
    text += kLineEnd;
    for (int i = 1; i <= count; ++i) {
        const ReadingRecord &r = vars.log[i];
        // The blank before the number is where a sign would stand.
        text += u' ';
        text += QString::number(r.nr);
        text += u' ';
        text += r.funcName;
        text += r.valueText;
        text += r.unit;
        text += r.stamp;
        text += kLineEnd;
    }
    return toCodePage(text);
}

QByteArray tabExportBytes(const GVarMod &vars)
{
    const int count = vars.recordCount;
    QString text;
    text.reserve(64 + qsizetype(count) * kTypicalLine);
    text += tabExportHeader();
    text += kLineEnd;
    for (int i = 1; i <= count; ++i) {
        appendTabExportLine(text, vars.log[i]);
        text += kLineEnd;
    }
    return toCodePage(text);
}
