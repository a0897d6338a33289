// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// What tells one USB-to-serial bridge from another, whatever ttyUSB number the system gives
// it when it is plugged in again.
struct DeviceIdentity {
    QString vendorId; // e.g. "10c4"
    QString productId; // e.g. "ea60"
    QString serial; // may be empty; many bridges share one, such as "0001"
    QString usbPort; // the USB port it is plugged into, e.g. "1-1.2": only breaks ties
    // Other bridges alike were plugged in beside it: then it is only the one in its port.
    bool hasTwins = false;

    bool sameDevice(const DeviceIdentity &other) const
    {
        return vendorId == other.vendorId && productId == other.productId && serial == other.serial;
    }
};

// Finds the meter's device again after it went away.
class DeviceFinder {
public:
    virtual ~DeviceFinder() = default;
    // What identifies the device at this path, or nothing when it is no USB device (a
    // pseudo-terminal, which never comes back once gone, or a built-in port).
    virtual std::optional<DeviceIdentity> identify(const QString &devicePath) const = 0;
    // The device node of the device with this identity, or empty when there is none, or
    // several that the USB port cannot tell apart.
    virtual QString find(const DeviceIdentity &identity) const = 0;
};
