// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the meter's USB-to-serial bridge is: the system's map of serial devices.
class SerialPortMap {
public:
    virtual ~SerialPortMap() = default;
    // "COMn" for the bridge's port, a device path when it has no COM name, or empty
    // when no bridge is there.
    virtual QString bridgePortName() const = 0;
};
