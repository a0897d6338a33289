// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/publish/mqttclient.h"

#include <atomic>
#include <memory>
#include <thread>

struct LibMosquitto;
struct mosquitto;

// MqttClient through libmosquitto. The connection runs on a thread of its own (libmosquitto's
// loop, which connects again by itself after a loss); what it reports reaches this object's
// thread as queued signals. Publishing is safe from this object's thread while the loop runs.
class MosquittoClient final : public MqttClient {
    Q_OBJECT
public:
    explicit MosquittoClient(QObject *parent = nullptr);
    ~MosquittoClient() override;

    void start(const MqttSettings &settings, const QString &password, const QString &clientId,
        const Will &will) override;
    int publish(const QString &topic, const QByteArray &payload, bool retain) override;
    void stop() override;

private:
    static void onConnect(mosquitto *, void *self, int code);
    static void onDisconnect(mosquitto *, void *self, int code);
    static void onPublish(mosquitto *, void *self, int messageId);
    void run();
    void refuse(const QString &reason);

    const LibMosquitto *m_lib = nullptr;
    mosquitto *m_mosq = nullptr;
    std::thread m_loop;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_finished{false}; // the loop's thread has ended
    QByteArray m_host;
    int m_port = 0;
};
