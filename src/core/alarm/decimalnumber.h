// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A number as it is written or shown: digits × 10^exponent. A point worked out from two such
// numbers stays on the decimal grid the meter shows: 1.2 less 0.1 is 1.1, as a reading of
// 1.1000 is, where binary arithmetic gives 1.0999999999999999 and a reading right on the point
// would fall on the wrong side of it.
struct DecimalNumber {
    qint64 digits = 0;
    int exponent = 0;
};

// The nearest double: exactly rounded while the digits stay below 2^53 and the exponent within
// ±22, which covers every reading and every number of up to 15 digits in a rule. Two equal
// decimals give the same double however they are written (480 mV and 0.48 V).
double toDouble(DecimalNumber number);

// The nearest double to the exact sum. Only numbers so far apart in scale that they cannot be
// aligned in 53 bits are added as doubles; no reading could tell the difference there.
double decimalSum(DecimalNumber a, DecimalNumber b);
