// SPDX-License-Identifier: GPL-3.0-or-later
#include "mosquittoclient.h"

#include "libmosquitto.h"

#include "core/files/nativename.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <pthread.h>

#include <chrono>

namespace {

// The keep-alive interval in seconds, passed to connect_async.
constexpr int kKeepAliveSeconds = 30;

// Codes 4 and 5 are MQTT 3.1.1's "bad user name or password" and "not authorised". Any other code
// is worded by libmosquitto.
QString connackReason(const LibMosquitto &lib, int code)
{
    switch (code) {
    case 4:
        return QStringLiteral("Der Broker lehnt die Anmeldung ab: Benutzername oder Passwort "
                              "falsch.");
    case 5:
        return QStringLiteral("Der Broker lehnt die Anmeldung ab: nicht berechtigt.");
    default:
        return QStringLiteral("Der Broker lehnt die Verbindung ab: %1")
            .arg(QString::fromUtf8(lib.connack_string(code)));
    }
}

} // namespace

MosquittoClient::MosquittoClient(QObject *parent) : MqttClient(parent) { }

// stop() comes first so the loop's thread no longer uses the handle. After stop() detaches the
// thread, m_mosq is null and the handle is left to that thread.
MosquittoClient::~MosquittoClient()
{
    stop();
    if (m_mosq)
        m_lib->destroy(m_mosq);
}

// Failures reach the owner as a queued refused signal, not as a return value.
void MosquittoClient::start(const MqttSettings &settings, const QString &password,
    const QString &clientId, const Will &will)
{
    QString error;
    m_lib = LibMosquitto::load(&error);
    if (!m_lib) {
        refuse(error);
        return;
    }
    // A clean session; this becomes the user data that each callback receives as self.
    m_mosq = m_lib->new_(clientId.toUtf8().constData(), true, this);
    // This tells libmosquitto that its loop runs on a thread the program owns.
    m_lib->threaded_set(m_mosq, true);
    m_lib->int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    m_lib->connect_callback_set(m_mosq, &MosquittoClient::onConnect);
    m_lib->disconnect_callback_set(m_mosq, &MosquittoClient::onDisconnect);
    m_lib->publish_callback_set(m_mosq, &MosquittoClient::onPublish);
    // Reconnecting waits from 1 second, growing exponentially up to 10 seconds.
    m_lib->reconnect_delay_set(m_mosq, 1, 10, true);
    const QByteArray willTopic = will.topic.toUtf8();
    // The will is sent at QoS 1 and retained, so the broker keeps it on the topic after a
    // connection is lost unexpectedly.
    m_lib->will_set(
        m_mosq, willTopic.constData(), int(will.payload.size()), will.payload.constData(), 1, true);
    // Without a user name no credentials are set; an empty password is passed as none.
    if (!settings.user.isEmpty())
        m_lib->username_pw_set(m_mosq, settings.user.toUtf8().constData(),
            password.isEmpty() ? nullptr : password.toUtf8().constData());
    // Example: with no CA file, the authorities in /etc/ssl/certs check the broker, and the client
    // certificate and key are optional.
    if (settings.tls) {
        const QByteArray ca = nativeName(settings.caFile);
        const QByteArray cert = nativeName(settings.certFile);
        const QByteArray key = nativeName(settings.keyFile);
        // Without a CA file of its own the system's trusted authorities check the broker.
        const int rc = m_lib->tls_set(m_mosq, ca.isEmpty() ? nullptr : ca.constData(),
            ca.isEmpty() ? "/etc/ssl/certs" : nullptr, cert.isEmpty() ? nullptr : cert.constData(),
            key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            refuse(QStringLiteral("TLS lässt sich nicht einrichten: %1")
                       .arg(QString::fromUtf8(m_lib->strerror(rc))));
            return;
        }
    }
    // The host is kept as bytes in a member, so its constData() stays valid for the loop's thread.
    m_host = settings.host.toUtf8();
    m_port = settings.port;
    // The thread starts only after every option is set, since the loop reads them.
    m_loop = std::thread([this] { run(); });
}

// The loop: the first connection, then libmosquitto's own reconnecting loop. It ends on its
// own only for what connecting again cannot mend, such as a certificate not trusted.
void MosquittoClient::run()
{
    // m_finished is set on every way out of run(); stop() polls it to decide between joining and
    // detaching.
    const auto done = qScopeGuard([this] { m_finished = true; });
    ::pthread_setname_np(::pthread_self(), "kalvendo-mqtt");
    while (!m_stopping) {
        int rc = m_lib->connect_async(m_mosq, m_host.constData(), m_port, kKeepAliveSeconds);
        // ERRNO and NO_CONN from connect_async still enter loop_forever, which keeps reconnecting
        // by itself. loop_forever uses a 1000 ms timeout and handles at most one packet per call.
        if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_NO_CONN)
            rc = m_lib->loop_forever(m_mosq, 1000, 1);
        // stop() sets m_stopping before it disconnects, so a loop ended by stop() returns without
        // reporting.
        if (m_stopping)
            return;
        if (rc == MOSQ_ERR_TLS) {
            refuse(QStringLiteral("Die TLS-Verbindung zu %1 ist misslungen: Das Zertifikat des "
                                  "Brokers wird nicht anerkannt (--mqtt-cafile?).")
                       .arg(QString::fromUtf8(m_host)));
            return;
        }
        if (rc == MOSQ_ERR_EAI) {
            refuse(QStringLiteral("Den Rechner %1 gibt es nicht.").arg(QString::fromUtf8(m_host)));
            return;
        }
        // Any other error waits a second, then connects afresh.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Queued invocation makes refused arrive on this object's thread, even when raised from the loop's
// thread.
void MosquittoClient::refuse(const QString &reason)
{
    QMetaObject::invokeMethod(
        this, [this, reason] { emit refused(reason); }, Qt::QueuedConnection);
}

// This runs on the loop's thread. self is null once stop() has detached the thread.
void MosquittoClient::onConnect(mosquitto *, void *self, int code)
{
    auto *client = static_cast<MosquittoClient *>(self);
    if (!client)
        return;
    if (code != 0) {
        client->refuse(connackReason(*client->m_lib, code));
        return;
    }
    // m_connected is set before the signal is queued, so publish() already accepts messages when
    // connected arrives.
    client->m_connected = true;
    QMetaObject::invokeMethod(
        client, [client] { emit client->connected(); }, Qt::QueuedConnection);
}

void MosquittoClient::onDisconnect(mosquitto *, void *self, int)
{
    auto *client = static_cast<MosquittoClient *>(self);
    if (!client)
        return;
    client->m_connected = false;
    QMetaObject::invokeMethod(
        client, [client] { emit client->disconnected(); }, Qt::QueuedConnection);
}

// messageId matches the id that publish() returned, once the broker acknowledges the QoS 1
// message.
void MosquittoClient::onPublish(mosquitto *, void *self, int messageId)
{
    auto *client = static_cast<MosquittoClient *>(self);
    if (!client)
        return;
    QMetaObject::invokeMethod(
        client, [client, messageId] { emit client->acknowledged(messageId); },
        Qt::QueuedConnection);
}

// Returns libmosquitto's message id, or -1 when there is no handle, no connection, or libmosquitto
// refuses. Messages are sent at QoS 1.
int MosquittoClient::publish(const QString &topic, const QByteArray &payload, bool retain)
{
    if (!m_mosq || !m_connected)
        return -1;
    int id = 0;
    const int rc = m_lib->publish(m_mosq, &id, topic.toUtf8().constData(), int(payload.size()),
        payload.constData(), 1, retain);
    return rc == MOSQ_ERR_SUCCESS ? id : -1;
}

void MosquittoClient::stop()
{
    // exchange() makes every call after the first do nothing, including the one from the
    // destructor.
    if (!m_mosq || m_stopping.exchange(true))
        return;
    // Disconnecting makes loop_forever return, and m_stopping then ends run().
    m_lib->disconnect(m_mosq);
    if (!m_loop.joinable())
        return;
    // The loop ends within a moment of the disconnection. One that hangs in the system's
    // connect (a host that does not answer) is not waited for: the process may end, and the
    // connection is left to it, reporting to nobody.
    for (int i = 0; i < 100 && !m_finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_finished) {
        m_loop.join();
        return;
    }
    // Clearing the user data makes callbacks from the detached thread see a null self and return.
    // Nulling m_mosq keeps the destructor from destroying a handle still in use.
    m_lib->user_data_set(m_mosq, nullptr);
    m_loop.detach();
    m_mosq = nullptr;
}
