// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordtexts.h"

#include "core/link/meterframe.h"

RecordTexts recordTexts(const MeterReading &r)
{
    // Only knownRange is tested; without it both texts are empty.
    if (!r.knownRange)
        return {};
    return {r.funcName, r.unit};
}
