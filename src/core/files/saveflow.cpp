// SPDX-License-Identifier: GPL-3.0-or-later
#include "saveflow.h"

#include "filedialog.h"
#include "logfiles.h"

#include "core/dialogs/messagebox.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

namespace {

const QString kSaveTitle = QStringLiteral("Save");
const QString kTextFilter = QStringLiteral("text files (*.txt)|*.txt");
const QString kTabFilter = QStringLiteral("xls files (*.xls)|*.xls");

// The report's and the export's callers read the count once: records arriving while the
// file is written (none can, on the one thread) would not be in it either way.
SaveResult save(const LogFileServices &services, FileDialog &dialog, const QString &filter,
    const std::function<QByteArray()> &bytes)
{
    const QString fileName = dialog.askSaveFileName(kSaveTitle, filter);
    if (fileName.isEmpty())
        return SaveResult::Cancelled;
    QString error;
    if (writeWholeFile(fileName, bytes(), &error))
        return SaveResult::Saved;
    services.messages.tell(QStringLiteral("Die Datei konnte nicht gespeichert werden:\n%1\n\n%2")
                               .arg(QDir::toNativeSeparators(fileName), error));
    return SaveResult::Failed;
}

} // namespace

bool writeWholeFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(fileName);
    // Only a regular file, or a new one in an existing folder: QSaveFile would rename its
    // temporary file over a device node, and a folder is no file at all.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("Das ist keine gewöhnliche Datei.");
        return false;
    }
    if (!info.exists() && !info.absoluteDir().exists()) {
        *error = QStringLiteral("Der Ordner %1 existiert nicht.")
                     .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

SaveResult saveTextReport(const LogFileServices &services, FileDialog &dialog, const QString &title)
{
    return save(services, dialog, kTextFilter, [&] {
        return textReportBytes(services.vars, title, services.forms, services.clock.now());
    });
}

SaveResult saveTabExport(const LogFileServices &services, FileDialog &dialog)
{
    return save(services, dialog, kTabFilter, [&] { return tabExportBytes(services.vars); });
}
