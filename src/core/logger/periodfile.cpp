// SPDX-License-Identifier: GPL-3.0-or-later
#include "periodfile.h"

#include "core/files/nativename.h"

#include <ctime>

bool hasTimeFields(const QString &pattern)
{
    return pattern.contains(u'%');
}

QString periodFileName(const QString &pattern, const QDateTime &when)
{
    if (!hasTimeFields(pattern))
        return pattern;
    const std::time_t seconds = std::time_t(when.toSecsSinceEpoch());
    std::tm local{};
    localtime_r(&seconds, &local);
    // The pattern's bytes as the system's: a name of any bytes stays that name.
    const QByteArray native = nativeName(pattern);
    // strftime says 0 both for a name that does not fit and for an empty one: the room grows
    // until the name fits, and a pattern that names nothing stays the name as written.
    for (qsizetype room = native.size() * 4 + 64; room <= 65536; room *= 4) {
        QByteArray expanded(room, '\0');
        const std::size_t n
            = std::strftime(expanded.data(), std::size_t(room), native.constData(), &local);
        if (n > 0) {
            expanded.truncate(qsizetype(n));
            return nameFromNative(expanded);
        }
    }
    return pattern;
}
