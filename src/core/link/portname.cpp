// SPDX-License-Identifier: GPL-3.0-or-later
#include "portname.h"

// The "COM" prefix must match exactly in case, and the rest must be one or two plain decimal
// digits with no leading zero. So "COM16" gives 16, while "COM17", "COM0", "com3" and "COM" each
// give 0.
int comPortNumber(const QString &portName)
{
    if (!portName.startsWith(QLatin1String("COM")))
        return 0;
    const QStringView digits = QStringView(portName).mid(3);
    // "COM01" or "COM+1" would read as 1: only the plain decimal form counts.
    if (digits.isEmpty() || digits.size() > 2 || digits.front() == u'0')
        return 0;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 0;
    // The loop above has left only one or two digits, so toInt cannot fail here.
    const int n = digits.toInt();
    return n >= 1 && n <= 16 ? n : 0;
}

QString portDevicePath(const QString &portName)
{
    if (portName.isEmpty())
        return {};
    // For example, "COM3" gives n 3, and so "/dev/ttyUSB2".
    if (const int n = comPortNumber(portName))
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (portName.contains(u'/'))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

QString portNameOf(const QString &devicePath)
{
    static const QLatin1String prefix("/dev/ttyUSB");
    if (devicePath.startsWith(prefix)) {
        bool ok = false;
        const int n = QStringView(devicePath).mid(prefix.size()).toInt(&ok);
        const QString name = QStringLiteral("COM%1").arg(n + 1);
        // The round trip rejects spellings that parse but are not the canonical path.
        // "/dev/ttyUSB007" reads as 7, but "COM8" maps back to "/dev/ttyUSB7", so the path is
        // returned as it stands.
        if (ok && n >= 0 && n < 16 && portDevicePath(name) == devicePath)
            return name;
    }
    return devicePath;
}
