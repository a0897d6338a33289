// SPDX-License-Identifier: GPL-3.0-or-later
#include "meterpublisher.h"

#include "core/logger/logformat.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace {

// Messages sent and not yet acknowledged, at most: what is not sent yet waits in the spool,
// not in memory.
constexpr std::size_t kWindow = 64;

} // namespace

// The client is held by reference and must outlive the publisher; its refusals are passed on
// unchanged through this object's own refused signal.
MeterPublisher::MeterPublisher(
    const MqttSettings &settings, QString meter, MqttClient &client, QObject *parent)
    : QObject(parent), m_settings(settings), m_meter(std::move(meter)), m_client(client)
{
    connect(&m_client, &MqttClient::connected, this, &MeterPublisher::onConnected);
    connect(&m_client, &MqttClient::disconnected, this, &MeterPublisher::onDisconnected);
    connect(&m_client, &MqttClient::acknowledged, this, &MeterPublisher::acknowledged);
    connect(&m_client, &MqttClient::refused, this, &MeterPublisher::refused);
}

// With prefix "kalvendo" and meter "m1" this gives "kalvendo/m1/reading"; the other topics differ
// only after the meter.
QString MeterPublisher::readingTopic() const
{
    return m_settings.topicPrefix + u'/' + m_meter + QStringLiteral("/reading");
}

QString MeterPublisher::statusTopic() const
{
    return m_settings.topicPrefix + u'/' + m_meter + QStringLiteral("/status");
}

QString MeterPublisher::alarmTopic(const QString &name) const
{
    return m_settings.topicPrefix + u'/' + m_meter + QStringLiteral("/alarm/") + name;
}

bool MeterPublisher::open(QString *error)
{
    if (!m_spool.open(m_settings.spool, m_meter, error))
        return false;
    // m_next is a byte offset into the spool file; starting it at the acknowledged length skips
    // the lines the broker already has.
    m_next = m_spool.acknowledged();
    return true;
}

void MeterPublisher::start(const QString &password)
{
    // Host name, meter and process id together keep two processes, or two meters in one process,
    // from sharing a client id.
    const QString clientId = QStringLiteral("kalvendo-%1-%2-%3")
                                 .arg(QSysInfo::machineHostName(), m_meter)
                                 .arg(QCoreApplication::applicationPid());
    m_client.start(m_settings, password, clientId, {statusTopic(), QByteArrayLiteral("offline")});
}

void MeterPublisher::stop()
{
    // Cleared first so the last status sent says "offline"; the client's stop then ends the
    // connection without the will.
    m_portOpen = false;
    if (m_connected)
        sendStatus();
    m_client.stop();
}

bool MeterPublisher::publish(
    const LoggedReading &reading, const QDateTime &runStart, QString *error)
{
    // Spooled before anything else: when the append fails nothing is sent and the remembered unit
    // stays as it was.
    if (!m_spool.append(publishedReading(reading, runStart).toUtf8(), error))
        return false;
    m_unit = reading.texts.unit;
    if (m_settings.homeAssistant && m_connected && !m_unit.isEmpty() && m_unit != m_discoveredUnit)
        sendDiscovery(m_unit);
    sendMore();
    return true;
}

void MeterPublisher::publishAlarm(const QString &name, const QByteArray &message)
{
    m_alarms[name] = message;
    if (m_connected)
        m_client.publish(alarmTopic(name), message, true);
}

void MeterPublisher::setPortOpen(bool open)
{
    m_portOpen = open;
    if (m_connected)
        sendStatus();
}

// The spool restarts only with nothing in flight, because in-flight entries hold byte ends in the
// old file; after a restart offsets count from zero, so m_next goes back to 0.
bool MeterPublisher::sync(QString *error)
{
    // With nothing on its way, the next message is the first of the new start.
    if (m_inFlight.empty() && m_spool.startAgainIfAllSent())
        m_next = 0;
    return m_spool.sync(error);
}

void MeterPublisher::onConnected()
{
    m_connected = true;
    // Status comes first, then discovery (cleared so it goes out again on this connection), then
    // each alarm's retained state, then the readings.
    sendStatus();
    m_discoveredUnit.clear();
    if (m_settings.homeAssistant && !m_unit.isEmpty())
        sendDiscovery(m_unit);
    for (const auto &[name, message] : m_alarms)
        m_client.publish(alarmTopic(name), message, true);
    // What was in flight when the connection went is sent again: the broker may not have it.
    m_inFlight.clear();
    // Everything past the acknowledged length is sent again, so the broker may receive a reading
    // twice.
    m_next = m_spool.acknowledged();
    sendMore();
}

void MeterPublisher::onDisconnected()
{
    m_connected = false;
}

void MeterPublisher::acknowledged(int messageId)
{
    // With ids 5, 6 and 7 in flight, acknowledging 6 only marks it; acknowledging 5 then releases
    // 5 and 6, and the spool's acknowledged length moves to 6's end.
    for (InFlight &message : m_inFlight)
        if (message.messageId == messageId)
            message.acknowledged = true;
    // The broker acknowledges in the order it received: the spool gives up the front.
    qint64 upTo = -1;
    while (!m_inFlight.empty() && m_inFlight.front().acknowledged) {
        upTo = m_inFlight.front().end;
        m_inFlight.pop_front();
    }
    // upTo stays -1 when the front entry is still unacknowledged, and the spool is left alone.
    if (upTo >= 0)
        m_spool.acknowledge(upTo);
    sendMore();
}

void MeterPublisher::sendMore()
{
    // At most kWindow messages in flight: each read asks only for the free slots, so 60 in flight
    // gives a read of 4.
    while (m_connected && m_inFlight.size() < kWindow && m_next < m_spool.size()) {
        const QList<Spool::Entry> entries = m_spool.read(m_next, int(kWindow - m_inFlight.size()));
        if (entries.isEmpty())
            return;
        for (const Spool::Entry &entry : entries) {
            const int id = m_client.publish(readingTopic(), entry.message, false);
            // A refused publish leaves m_next at the end of the last message handed over, so the
            // next call resumes there.
            if (id < 0)
                return;
            m_inFlight.push_back({id, entry.end});
            m_next = entry.end;
        }
    }
}

void MeterPublisher::sendStatus()
{
    m_client.publish(statusTopic(),
        m_portOpen ? QByteArrayLiteral("online") : QByteArrayLiteral("offline"), true);
}

// Home Assistant finds the meter as a sensor by a retained message on its discovery topic;
// the unit is the newest reading's, sent again when the meter changes its range's unit.
void MeterPublisher::sendDiscovery(const QString &unit)
{
    // A prefix "a/b" and meter "m1" give "a_b_m1", used both as unique_id and as a segment of the
    // discovery topic.
    QString id = m_settings.topicPrefix + u'_' + m_meter;
    id.replace(u'/', u'_');
    // The sensor's state is taken from the value field of each reading's JSON, with the rest of
    // that JSON as attributes; availability follows the status topic.
    const QString config = QStringLiteral("{\"name\":") + jsonString(m_meter)
        + QStringLiteral(",\"unique_id\":") + jsonString(id) + QStringLiteral(",\"state_topic\":")
        + jsonString(readingTopic())
        + QStringLiteral(",\"value_template\":\"{{ value_json.value }}\"")
        + QStringLiteral(",\"json_attributes_topic\":") + jsonString(readingTopic())
        + QStringLiteral(",\"unit_of_measurement\":") + jsonString(unit)
        + QStringLiteral(",\"availability_topic\":") + jsonString(statusTopic())
        + QStringLiteral(
            ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"}");
    m_client.publish(
        QStringLiteral("homeassistant/sensor/%1/config").arg(id), config.toUtf8(), true);
    // Remembered so that publish() resends discovery only when the unit changes; onConnected()
    // clears it.
    m_discoveredUnit = unit;
}
