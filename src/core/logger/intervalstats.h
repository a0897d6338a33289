// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logformat.h"

#include <QHash>

#include <optional>

// The readings of one interval of --every: the last one, and per function and range how
// many came and the extremes and sum of those with a value. Values of one function and
// range share their decimals, so they are summed as whole counts of the last digit: the
// mean carries no rounding of its own terms.
class IntervalStats {
public:
    void add(const LoggedReading &reading);
    bool isEmpty() const { return !m_last.has_value(); }
    const LoggedReading &last() const { return *m_last; }
    // Over the readings that share the last one's function and range.
    IntervalSummary summary() const;
    void clear();

private:
    struct Sums {
        int count = 0;
        int valued = 0;
        qint64 sum = 0; // signed counts of the last digit
        qint64 min = 0;
        qint64 max = 0;
        QString minText;
        QString maxText;
    };

    std::optional<LoggedReading> m_last;
    QHash<int, Sums> m_sums; // by function code * 16 + range code
};
