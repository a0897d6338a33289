// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysfsdevicefinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

std::optional<DeviceIdentity> SysfsDeviceFinder::identify(const QString &devicePath) const
{
    // A link to the device (as udev's /dev/serial/by-id makes) names the device it leads to.
    const QFileInfo info(devicePath);
    const QString target = info.isSymLink() ? info.symLinkTarget() : devicePath;
    if (target.isEmpty())
        return std::nullopt;
    std::optional<DeviceIdentity> id = identifyTty(QFileInfo(target).fileName());
    if (id)
        id->hasTwins = alike(*id).size() > 1;
    return id;
}

QStringList SysfsDeviceFinder::alike(const DeviceIdentity &identity) const
{
    QStringList names;
    const QDir ttys(m_sysRoot + QStringLiteral("/class/tty"));
    for (const QString &name :
        ttys.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const std::optional<DeviceIdentity> id = identifyTty(name);
        if (id && id->sameDevice(identity))
            names << name;
    }
    return names;
}

std::optional<DeviceIdentity> SysfsDeviceFinder::identifyTty(const QString &ttyName) const
{
    if (ttyName.isEmpty())
        return std::nullopt;
    // /sys/class/tty/ttyUSB0/device is the USB interface (1-1.2:1.0) or, for usb-serial
    // drivers, the port below it; the USB device with the ids is the nearest folder above
    // that holds idVendor.
    const QString link
        = m_sysRoot + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device");
    QString dir = QFileInfo(link).canonicalFilePath();
    const QString sysRoot = QFileInfo(m_sysRoot).canonicalFilePath();
    while (!dir.isEmpty() && dir.startsWith(sysRoot) && dir != sysRoot) {
        if (QFile::exists(dir + QStringLiteral("/idVendor"))) {
            DeviceIdentity id;
            id.vendorId = firstLine(dir + QStringLiteral("/idVendor"));
            id.productId = firstLine(dir + QStringLiteral("/idProduct"));
            id.serial = firstLine(dir + QStringLiteral("/serial"));
            id.usbPort = QFileInfo(dir).fileName();
            return id;
        }
        dir = QFileInfo(dir).path();
    }
    return std::nullopt;
}

QString SysfsDeviceFinder::find(const DeviceIdentity &identity) const
{
    QStringList candidates = alike(identity);
    // Among bridges alike, only the one in the same USB port is surely the meter's.
    if (identity.hasTwins || candidates.size() > 1) {
        QStringList samePort;
        for (const QString &name : std::as_const(candidates))
            if (identifyTty(name)->usbPort == identity.usbPort)
                samePort << name;
        candidates = samePort;
    }
    return candidates.size() == 1 ? m_devRoot + u'/' + candidates.first() : QString();
}
