// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/logger/mqttsettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One connection to the broker, as a meter's publisher uses it. It connects by itself and
// again after the broker went away, and tells what happens as signals on the thread it lives
// in. Messages go with QoS 1; acknowledged() names each one the broker has.
class MqttClient : public QObject {
    Q_OBJECT
public:
    struct Will {
        QString topic;
        QByteArray payload; // retained, QoS 1
    };

    using QObject::QObject;
    ~MqttClient() override = default;

    virtual void start(const MqttSettings &settings, const QString &password,
        const QString &clientId, const Will &will)
        = 0;
    // The message's id, or -1 when it could not be handed to the connection (not connected).
    virtual int publish(const QString &topic, const QByteArray &payload, bool retain) = 0;
    // Ends the connection cleanly: the will is not sent.
    virtual void stop() = 0;

signals:
    void connected();
    void disconnected();
    void acknowledged(int messageId);
    // A refusal that trying again cannot mend (a wrong password, a certificate not trusted),
    // in the user's words.
    void refused(const QString &reason);
};
