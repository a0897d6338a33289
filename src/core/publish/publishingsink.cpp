// SPDX-License-Identifier: GPL-3.0-or-later
#include "publishingsink.h"

#include "core/logger/logformat.h"

PublishingSink::PublishingSink(MeterPublisher &publisher)
    : m_publisher(publisher), m_runStart(QDateTime::currentDateTime())
{
}

void PublishingSink::readingTaken(const MeterReading &reading, const QDateTime &arrival)
{
    // The window goes on whatever the spool's disk says: a reading that could not be spooled
    // is the broker's loss alone, and is reported once for each stretch of them.
    QString error;
    const bool spooled
        = m_publisher.publish(loggedReading(++m_readings, arrival, reading), m_runStart, &error);
    if (!spooled && !m_spoolFailing)
        qWarning("kalvendo: %s Messwert %lld und die folgenden gehen dem Broker verloren, bis "
                 "der Spool wieder schreibbar ist.",
            qPrintable(error), m_readings);
    m_spoolFailing = !spooled;
}

void PublishingSink::showOnline()
{
    m_publisher.setPortOpen(true);
}

void PublishingSink::showOffline()
{
    m_publisher.setPortOpen(false);
}
