// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/time/clock.h"

// A clock the test sets. It stands in the middle of a second, so that a reading stamped
// with the few milliseconds it waited before it was taken keeps the second.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime when = QDateTime(QDate(2012, 5, 14), QTime(7, 3, 31, 500)))
        : current(when)
    {
    }
    QDateTime now() const override { return current; }
    QDateTime current;
};
