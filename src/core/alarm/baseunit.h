// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct MeterReading;

// The quantities the meter shows, each by the unit its values are compared in.
enum class BaseUnit { Volt, Ampere, Ohm, Hertz, Farad, DecibelMilliwatt, Percent };

// "V", "A", "Ohm", "Hz", "F", "dBm", "%".
QString baseUnitSymbol(BaseUnit unit);

// A unit as a power of ten of its base unit: "mV" is Volt and -3, "MOhm" Ohm and 6.
struct UnitScale {
    BaseUnit unit;
    int exponent;
};

// The base units with the prefixes n, u (or µ), m, k and M, and "Ω" for "Ohm"; dBm and % take
// no prefix. What the meter's ranges name ("kOhm", "uA", "nF") is among them. None for
// anything else, the empty text included.
std::optional<UnitScale> meterUnit(QStringView symbol);

struct BaseValue {
    BaseUnit unit;
    double value;
};

// The reading's value in its base unit: 480.00 mV is 0.48 V. Worked out from the displayed
// digits rather than from `value`, whose binary factor (0.0001) would put a reading of
// 4.7000 kOhm a hair beside 4700 Ohm. None when the reading shows no value: overloaded, or a
// function or range the meter's tables do not know.
std::optional<BaseValue> baseValue(const MeterReading &reading);
