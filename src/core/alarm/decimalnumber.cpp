// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimalnumber.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// 2^53: every integer of smaller magnitude is a double exactly.
constexpr qint64 kExactDigits = qint64(1) << 53;

// Every power of ten up to 10^22 is a double without rounding, so one multiplication or
// division by it rounds once, correctly.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

} // namespace

// On the fast path, both the digits and the power of ten are exact, so the single multiplication
// or division is the only rounding. Outside it, std::pow may add a second rounding.
double toDouble(DecimalNumber number)
{
    if (std::llabs(number.digits) < kExactDigits && std::abs(number.exponent) <= kLargestExactPower)
        return number.exponent >= 0 ? double(number.digits) * kPowersOfTen[number.exponent]
                                    : double(number.digits) / kPowersOfTen[-number.exponent];
    return double(number.digits) * std::pow(10.0, number.exponent);
}

// The number with the larger exponent is scaled down onto the other's exponent, one factor of ten
// per step. For 0.5 V less 20 mV, {5,-1} + {-20,-3} becomes 500 - 20 = {480,-3}, which is 0.48.
double decimalSum(DecimalNumber a, DecimalNumber b)
{
    if (a.exponent < b.exponent)
        std::swap(a, b);
    qint64 digits = a.digits;
    for (int exponent = a.exponent; exponent > b.exponent; --exponent) {
        // The digits are checked before each multiplication, so they stay below 2^53 and cannot
        // overflow.
        if (std::llabs(digits) >= kExactDigits / 10)
            return toDouble(a) + toDouble(b);
        digits *= 10;
    }
    if (std::llabs(digits) >= kExactDigits || std::llabs(b.digits) >= kExactDigits)
        return toDouble(a) + toDouble(b);
    return toDouble({digits + b.digits, b.exponent});
}
