// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serialcomm.h"

#include <QString>

// The test open made before connecting: it fails when the device is absent, refused,
// or held by another program.
class PortProbe {
public:
    struct Failure {
        SerialComm::OpenError error = SerialComm::OpenError::None;
        QString reason; // the system's words
    };
    virtual ~PortProbe() = default;
    virtual bool probe(const QString &devicePath, Failure *failure) = 0;
};
