// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/devicefinder.h"

#include <QStringList>

// Linux: a tty's device in /sys/class/tty/<name>/device leads up to its USB device, whose
// idVendor, idProduct and serial identify it; the USB device's own folder name is its port.
class SysfsDeviceFinder final : public DeviceFinder {
public:
    explicit SysfsDeviceFinder(
        QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"))
        : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot))
    {
    }

    std::optional<DeviceIdentity> identify(const QString &devicePath) const override;
    QString find(const DeviceIdentity &identity) const override;

private:
    std::optional<DeviceIdentity> identifyTty(const QString &ttyName) const;
    QStringList alike(const DeviceIdentity &identity) const; // tty names

    QString m_sysRoot;
    QString m_devRoot;
};
