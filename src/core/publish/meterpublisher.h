// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mqttclient.h"
#include "spool.h"

#include <QDateTime>
#include <QObject>

#include <deque>
#include <map>

struct LoggedReading;

// One meter's readings on their way to the broker: each is written to the meter's spool
// first and sent from there, in order, as <prefix>/<meter>/reading (QoS 1). A message leaves
// the spool only when the broker has acknowledged it: while the broker is away the readings
// wait, and when it is back they go out in order before the live ones. The meter's status,
// <prefix>/<meter>/status, is retained: "online" while its port is open, "offline" when it
// closes or (the connection's will) when the process dies.
class MeterPublisher final : public QObject {
    Q_OBJECT
public:
    MeterPublisher(
        const MqttSettings &settings, QString meter, MqttClient &client, QObject *parent = nullptr);

    // Opens the spool; what an earlier run left there goes out first.
    bool open(QString *error);
    void start(const QString &password);
    // Finishes cleanly: "offline", then the connection closes.
    void stop();

    bool publish(const LoggedReading &reading, const QDateTime &runStart, QString *error);
    // An alarm's newest state, retained on <prefix>/<meter>/alarm/<name>. It is sent again
    // each time the connection comes back, so the broker ends up with every alarm's last state
    // even when it was away as the alarm changed.
    void publishAlarm(const QString &name, const QByteArray &message);
    void setPortOpen(bool open);
    bool sync(QString *error);

    // Whether the broker has every message taken so far.
    bool allSent() const { return m_spool.allSent(); }
    bool connected() const { return m_connected; }

    QString readingTopic() const;
    QString statusTopic() const;
    QString alarmTopic(const QString &name) const;

signals:
    void refused(const QString &reason);

private:
    void onConnected();
    void onDisconnected();
    void acknowledged(int messageId);
    void sendMore();
    void sendStatus();
    void sendDiscovery(const QString &unit);

    struct InFlight {
        int messageId;
        qint64 end;
        bool acknowledged = false;
    };

    MqttSettings m_settings;
    QString m_meter;
    MqttClient &m_client;
    Spool m_spool;
    bool m_connected = false;
    bool m_portOpen = false;
    qint64 m_next = 0; // where the next message to send starts in the spool
    std::deque<InFlight> m_inFlight; // sent, in order
    QString m_discoveredUnit;
    QString m_unit; // of the newest reading
    std::map<QString, QByteArray> m_alarms; // each alarm's newest state, by name
};
