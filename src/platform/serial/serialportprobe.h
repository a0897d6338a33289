// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/portprobe.h"

// An exclusive open through the same locks the serial component takes (SerialLine), so
// that a port held by another Kalvendo is found busy too, even for root.
class SerialPortProbe final : public PortProbe {
public:
    bool probe(const QString &devicePath, Failure *failure) override;
};
