// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct MeterReading;

// The texts a reading is logged with: its function's name and its unit, or none at all when
// its function or range is unknown. The readout keeps showing the texts of the reading
// before, but a log of readings must not name a measurement that never happened. The
// windowed program's log and the headless logger's lines follow this one rule.
struct RecordTexts {
    QString funcName;
    QString unit;
};
RecordTexts recordTexts(const MeterReading &reading);
