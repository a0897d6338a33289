// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysfsserialportmap.h"

#include "core/link/portname.h"

#include <QDir>
#include <QRegularExpression>

// Picks the cp210x-bound ttyUSB with the lowest number, compared as a number: with ttyUSB10 and
// ttyUSB9 bound, n is 9. It returns empty when no entry matches.
QString SysfsSerialPortMap::bridgePortName() const
{
    const QDir driver(m_sysRoot + QStringLiteral("/bus/usb-serial/drivers/cp210x"));
    static const QRegularExpression ttyUsb(QStringLiteral("^ttyUSB(\\d+)$"));
    int lowest = -1;
    // System is added to AllEntries so that every kind of entry in the driver folder is listed,
    // not only plain files and folders.
    for (const QString &entry :
        driver.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch m = ttyUsb.match(entry);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        if (lowest < 0 || n < lowest)
            lowest = n;
    }
    if (lowest < 0)
        return {};
    // The lowest number is turned back into a /dev path and handed to portNameOf for the name
    // callers see.
    return portNameOf(QStringLiteral("/dev/ttyUSB%1").arg(lowest));
}
