// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/serialportmap.h"

// Linux: the bridge is the first ttyUSB device bound to the cp210x driver; ttyUSBn is
// "COM(n+1)".
class SysfsSerialPortMap final : public SerialPortMap {
public:
    explicit SysfsSerialPortMap(QString sysRoot = QStringLiteral("/sys"))
        : m_sysRoot(std::move(sysRoot))
    {
    }
    QString bridgePortName() const override;

private:
    QString m_sysRoot;
};
