// SPDX-License-Identifier: GPL-3.0-or-later
#include "serialportprobe.h"

#include "serialline.h"

bool SerialPortProbe::probe(const QString &devicePath, Failure *failure)
{
    // The line closes again when it leaves scope, so the probe holds the port only for the check.
    SerialLine line;
    SerialLine::Failure refused;
    if (line.open(devicePath, &refused))
        return true;
    failure->error = refused.error;
    failure->reason = refused.reason;
    return false;
}
