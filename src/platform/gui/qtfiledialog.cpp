// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtfiledialog.h"

#include "core/dialogs/modalgate.h"

#include <QFileDialog>

QString QtFileDialog::qtFilter(const QString &filter)
{
    QStringList entries;
    const QStringList parts = filter.split(u'|');
    // Entries are taken in description and pattern pairs; an odd trailing part is dropped, so
    // "a|*.a|b" gives only "a (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        const QString &pattern = parts[i + 1];
        // A description that already names its pattern is kept as it is, so the pattern is not
        // shown twice.
        entries << (description.contains(pattern)
                ? description
                : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFileDialog::askSaveFileName(const QString &title, const QString &filter)
{
    QFileDialog dialog(m_parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(qtFilter(filter));
    // The last chosen name is offered again the next time the dialog opens.
    if (!m_lastName.isEmpty())
        dialog.selectFile(m_lastName);
    // The scope stays open until the function returns, which covers the whole exec().
    ModalGate::Scope open(m_modal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only an accepted name is remembered; cancelling keeps the earlier one.
    m_lastName = dialog.selectedFiles().constFirst();
    return m_lastName;
}
