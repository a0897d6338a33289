// SPDX-License-Identifier: GPL-3.0-or-later
#include "openerror.h"

#include "core/files/nativename.h"

// /etc/group and the process groups are read only for a refused access. Every other error passes
// Active, which the second overload ignores outside PermissionDenied.
QString openErrorReason(
    SerialComm::OpenError error, const QString &device, const QString &systemReason)
{
    const DialoutState dialout = error == SerialComm::OpenError::PermissionDenied
        ? currentDialoutState()
        : DialoutState::Active;
    return openErrorReason(error, device, systemReason, dialout);
}

// Each listed OpenError gets its own sentence around the name from shownName. Any other error
// falls to the default: that name followed by the system's words. Example: Busy gives only the
// busy sentence, without systemReason.
QString openErrorReason(SerialComm::OpenError error, const QString &device,
    const QString &systemReason, DialoutState dialout)
{
    QString reason;
    const QString shown = shownName(device);
    switch (error) {
    case SerialComm::OpenError::NotFound:
        reason = QStringLiteral("Das Gerät %1 ist nicht vorhanden.").arg(shown);
        break;
    case SerialComm::OpenError::Busy:
        reason = QStringLiteral("%1 wird schon von einem anderen Programm benutzt.").arg(shown);
        break;
    case SerialComm::OpenError::NameTooLong:
        reason = QStringLiteral("Der Name %1 ist zu lang für das System.").arg(shown);
        break;
    case SerialComm::OpenError::PermissionDenied:
        // Only Active membership shows the system's reason. The other two states replace it with
        // advice, because access would come only from joining the group or from logging in again.
        switch (dialout) {
        case DialoutState::NotMember:
            reason = QStringLiteral(
                "Kein Zugriff auf %1. Installieren Sie die udev-Regel für das "
                "Messgerät (70-kalvendo.rules) oder nehmen Sie Ihren Benutzer in die "
                "Gruppe dialout auf und melden Sie sich danach neu an.")
                         .arg(shown);
            break;
        case DialoutState::JoinedNotLoggedIn:
            reason = QStringLiteral(
                "Kein Zugriff auf %1. Sie sind schon in der Gruppe dialout, aber "
                "das gilt erst nach einer neuen Anmeldung: Bitte melden Sie sich ab "
                "und wieder an.")
                         .arg(shown);
            break;
        case DialoutState::Active:
            reason = QStringLiteral("Kein Zugriff auf %1: %2").arg(shown, systemReason);
            break;
        }
        break;
    default:
        reason = QStringLiteral("%1: %2").arg(shown, systemReason);
    }
    return reason;
}
