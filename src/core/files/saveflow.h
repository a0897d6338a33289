// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class Clock;
class FileDialog;
class GVarMod;
class LocaleForms;
class MessageBox;

// Saving the log from the program: a name asked for in a file dialog, the whole log written
// in one of its two files (logfiles.h), a failure told in a message box.

enum class SaveResult {
    Saved, // the file holds the whole log
    Cancelled, // the dialog gave no name; nothing was written
    Failed, // a name was given but the file could not be written; the user was told
};

struct LogFileServices {
    const GVarMod &vars;
    const Clock &clock;
    const LocaleForms &forms;
    MessageBox &messages;
};

// Asks for a name in the dialog given and writes the whole log. An existing file is
// replaced only by a complete new one: a failed write leaves it as it was.
SaveResult saveTextReport(
    const LogFileServices &services, FileDialog &dialog, const QString &title);
SaveResult saveTabExport(const LogFileServices &services, FileDialog &dialog);

// Writes bytes to the file named, all or nothing. On failure returns false with the
// reason in *error.
bool writeWholeFile(const QString &fileName, const QByteArray &bytes, QString *error);
