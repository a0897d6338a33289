// SPDX-License-Identifier: GPL-3.0-or-later
#include "openerror.h"

#include <unistd.h>

SerialComm::OpenError classifyOpenError(
    QSerialPort::SerialPortError error, const QString &devicePath)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SerialComm::OpenError::NotFound;
    case QSerialPort::PermissionError: {
        // Qt reports a lock held by another program as a permission error too; whoever
        // may open the node for reading and writing is refused only because it is busy.
        const QByteArray native = devicePath.toLocal8Bit();
        return ::access(native.constData(), R_OK | W_OK) == 0
            ? SerialComm::OpenError::Busy
            : SerialComm::OpenError::PermissionDenied;
    }
    default:
        return SerialComm::OpenError::Other;
    }
}

QString openErrorReason(
    SerialComm::OpenError error, const QString &device, const QString &systemReason)
{
    const DialoutState dialout = error == SerialComm::OpenError::PermissionDenied
        ? currentDialoutState()
        : DialoutState::Active;
    return openErrorReason(error, device, systemReason, dialout);
}

QString openErrorReason(SerialComm::OpenError error, const QString &device,
    const QString &systemReason, DialoutState dialout)
{
    QString reason;
    switch (error) {
    case SerialComm::OpenError::NotFound:
        reason = QStringLiteral("Das Gerät %1 ist nicht vorhanden.").arg(device);
        break;
    case SerialComm::OpenError::Busy:
        reason = QStringLiteral("%1 wird schon von einem anderen Programm benutzt.").arg(device);
        break;
    case SerialComm::OpenError::PermissionDenied:
        switch (dialout) {
        case DialoutState::NotMember:
            reason = QStringLiteral(
                "Kein Zugriff auf %1. Installieren Sie die udev-Regel für das "
                "Messgerät (70-kalvendo.rules) oder nehmen Sie Ihren Benutzer in die "
                "Gruppe dialout auf und melden Sie sich danach neu an.")
                         .arg(device);
            break;
        case DialoutState::JoinedNotLoggedIn:
            reason = QStringLiteral(
                "Kein Zugriff auf %1. Sie sind schon in der Gruppe dialout, aber "
                "das gilt erst nach einer neuen Anmeldung: Bitte melden Sie sich ab "
                "und wieder an.")
                         .arg(device);
            break;
        case DialoutState::Active:
            reason = QStringLiteral("Kein Zugriff auf %1: %2").arg(device, systemReason);
            break;
        }
        break;
    default:
        reason = QStringLiteral("%1: %2").arg(device, systemReason);
    }
    return reason;
}
