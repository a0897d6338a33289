// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class GVarMod;
class LocaleForms;
struct ReadingRecord;

// The two files the log leaves the program in: the text report and the tab export.
// Both are Windows-1252 text with CR LF after every line.

QByteArray textReportBytes(
    const GVarMod &vars, const QString &title, const LocaleForms &forms, const QDateTime &now);
QByteArray tabExportBytes(const GVarMod &vars);

// The pieces of the tab export, for whoever writes it a line at a time: the header and a
// record's line, both without the line end, and text in the files' code page.
QString tabExportHeader();
void appendTabExportLine(QString &text, const ReadingRecord &record);
QByteArray toCodePage(const QString &text);
