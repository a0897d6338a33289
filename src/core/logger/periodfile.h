// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// A file per period: an output name with strftime fields ("bench-%Y-%m-%d.csv") names the
// file a reading at `when` belongs to, in local time; summer time begins and ends as the
// system's time zone says. A name without fields stays as it is.
bool hasTimeFields(const QString &pattern);
QString periodFileName(const QString &pattern, const QDateTime &when);
