// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/devicefinder.h"
#include "core/link/portprobe.h"
#include "core/link/serialportmap.h"

#include <QMap>

#include <QHash>
#include <QStringList>

class FakePortMap final : public SerialPortMap {
public:
    QString bridge; // what the lookup finds; empty: no bridge
    QString bridgePortName() const override { return bridge; }
};

class FakeProbe final : public PortProbe {
public:
    QHash<QString, Failure> failures; // devices that fail the test open
    QStringList probed;

    bool probe(const QString &devicePath, Failure *failure) override
    {
        probed << devicePath;
        if (auto it = failures.constFind(devicePath); it != failures.constEnd()) {
            *failure = *it;
            return false;
        }
        return true;
    }
};

// The system's USB devices as the test has them. Unless told otherwise, every /dev/ttyUSB
// node is a bridge of its own (its serial is its path), and it stays plugged in.
class FakeDeviceFinder final : public DeviceFinder {
public:
    QMap<QString, DeviceIdentity> plugged; // device path -> what is plugged in there
    QStringList unplugged; // default bridges that are gone

    static DeviceIdentity bridge(const QString &serial, const QString &usbPort = {})
    {
        return {QStringLiteral("10c4"), QStringLiteral("ea60"), serial, usbPort};
    }

    std::optional<DeviceIdentity> identify(const QString &devicePath) const override
    {
        if (plugged.contains(devicePath)) {
            DeviceIdentity id = plugged.value(devicePath);
            id.hasTwins = alike(id).size() > 1;
            return id;
        }
        if (isDefaultBridge(devicePath))
            return bridge(devicePath, QStringLiteral("1-1"));
        return std::nullopt;
    }
    QString find(const DeviceIdentity &identity) const override
    {
        QStringList same = alike(identity);
        if (same.isEmpty() && isDefaultBridge(identity.serial)
            && !plugged.contains(identity.serial))
            same << identity.serial;
        if (identity.hasTwins || same.size() > 1) {
            QStringList samePort;
            for (const QString &path : same)
                if (plugged.value(path).usbPort == identity.usbPort)
                    samePort << path;
            same = samePort;
        }
        return same.size() == 1 ? same.first() : QString();
    }

private:
    QStringList alike(const DeviceIdentity &identity) const
    {
        QStringList paths;
        for (auto it = plugged.cbegin(); it != plugged.cend(); ++it)
            if (it->sameDevice(identity))
                paths << it.key();
        return paths;
    }
    bool isDefaultBridge(const QString &path) const
    {
        return path.startsWith(QLatin1String("/dev/ttyUSB")) && !unplugged.contains(path);
    }
};
