// SPDX-License-Identifier: GPL-3.0-or-later
#include "intervalstats.h"

#include <cmath>

namespace {

int key(const MeterReading &r)
{
    // The function code is at most 31 (& 0x1F) and the range code at most 15 (& 0x0F), so each
    // pair gets its own key. Function 3 with range 2 gives 50.
    return r.functionCode * 16 + r.rangeCode;
}

qint64 signedCount(const MeterReading &r)
{
    // The count is widened before it is negated, so the sign never overflows the 32-bit field.
    return r.negative ? -qint64(r.count) : qint64(r.count);
}

} // namespace

void IntervalStats::add(const LoggedReading &reading)
{
    const MeterReading &r = reading.reading;
    Sums &s = m_sums[key(r)];
    // Overloads count towards how many came, but only non-overloads enter valued, the extremes and
    // the sum.
    ++s.count;
    if (!r.overload) {
        const qint64 v = signedCount(r);
        // The first valued reading sets both extremes, so the zero that min and max start with
        // never wins.
        if (s.valued == 0 || v < s.min) {
            s.min = v;
            // The display's own text is kept beside the count, so the extremes are written exactly
            // as shown, not recomputed.
            s.minText = plainNumber(r);
        }
        if (s.valued == 0 || v > s.max) {
            s.max = v;
            s.maxText = plainNumber(r);
        }
        s.sum += v;
        ++s.valued;
    }
    m_last = reading;
}

IntervalSummary IntervalStats::summary() const
{
    if (!m_last)
        return {};
    const MeterReading &r = m_last->reading;
    // Only the sums under the last reading's key are reported. Readings of another function or
    // range earlier in the interval are left out.
    const Sums s = m_sums.value(key(r));
    IntervalSummary out;
    out.count = s.count;
    if (s.valued == 0)
        return out;
    out.min = s.minText;
    out.max = s.maxText;
    // Divided by the power of ten rather than multiplied by the factor: 3 / 1000 is the
    // double nearest 0.003, 3 * 0.001 is not.
    double mean = double(s.sum) / double(s.valued) / std::pow(10.0, r.decimals);
    if (mean == 0)
        mean = 0; // no "-0"
    // FloatingPointShortest as the precision writes the fewest digits that read back as the same
    // double.
    out.mean = QString::number(mean, 'f', QLocale::FloatingPointShortest);
    return out;
}

void IntervalStats::clear()
{
    // After this isEmpty() is true, and last() must not be called until the next add().
    m_last.reset();
    m_sums.clear();
}
