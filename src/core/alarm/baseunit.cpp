// SPDX-License-Identifier: GPL-3.0-or-later
#include "baseunit.h"

#include "decimalnumber.h"

#include "core/link/meterframe.h"

namespace {

struct Base {
    const char16_t *symbol;
    BaseUnit unit;
    bool takesPrefix;
};

// findBase and baseUnitSymbol both take the first match, so the order matters: Ohm maps back to
// "Ohm" and not to "Ω".
constexpr Base kBases[]
    = {{u"V", BaseUnit::Volt, true}, {u"A", BaseUnit::Ampere, true}, {u"Ohm", BaseUnit::Ohm, true},
        {u"Ω", BaseUnit::Ohm, true}, {u"Hz", BaseUnit::Hertz, true}, {u"F", BaseUnit::Farad, true},
        {u"dBm", BaseUnit::DecibelMilliwatt, false}, {u"%", BaseUnit::Percent, false}};

struct Prefix {
    char16_t letter;
    int exponent;
};

// The micro sign (U+00B5) and the Greek mu (U+03BC) look alike; both mean micro.
constexpr Prefix kPrefixes[]
    = {{u'n', -9}, {u'u', -6}, {u'µ', -6}, {u'μ', -6}, {u'm', -3}, {u'k', 3}, {u'M', 6}};

const Base *findBase(QStringView symbol)
{
    for (const Base &base : kBases)
        if (symbol == QStringView(base.symbol))
            return &base;
    return nullptr;
}

} // namespace

QString baseUnitSymbol(BaseUnit unit)
{
    for (const Base &base : kBases)
        if (base.unit == unit)
            return QString::fromUtf16(base.symbol);
    return {};
}

// The whole symbol is tried first, so "dBm", "%" and "F" are found as they stand. Otherwise the
// first character must be a prefix of a base that takes one: "mV" gives Volt and -3, "kΩ" gives
// Ohm and 3. "mdBm" and a lone "m" give none.
std::optional<UnitScale> meterUnit(QStringView symbol)
{
    if (const Base *base = findBase(symbol))
        return UnitScale{base->unit, 0};
    if (symbol.size() < 2)
        return std::nullopt;
    const Base *base = findBase(symbol.sliced(1));
    if (!base || !base->takesPrefix)
        return std::nullopt;
    for (const Prefix &prefix : kPrefixes)
        if (symbol.front() == QChar(prefix.letter))
            return UnitScale{base->unit, prefix.exponent};
    return std::nullopt;
}

// The digits are count with the sign, and the exponent is the unit's minus the decimals. For
// 480.00 mV, count 48000 with 2 decimals and -3 gives 48000 × 10^-5, which is 0.48 V.
std::optional<BaseValue> baseValue(const MeterReading &reading)
{
    if (reading.overload || !reading.knownRange)
        return std::nullopt;
    const std::optional<UnitScale> scale = meterUnit(reading.unit);
    if (!scale)
        return std::nullopt;
    const DecimalNumber shown{reading.negative ? -qint64(reading.count) : qint64(reading.count),
        scale->exponent - reading.decimals};
    return BaseValue{scale->unit, toDouble(shown)};
}
