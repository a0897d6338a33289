// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Where and how the readings are published: an MQTT broker (Mosquitto, or any MQTT 3.1.1
// broker), reached as mqtt://host[:port] or, over TLS, mqtts://host[:port].
struct MqttSettings {
    QString host; // empty: nothing is published
    int port = 1883;
    bool tls = false;
    QString topicPrefix = QStringLiteral("kalvendo");
    QString user;
    // The password never stands on the command line, where ps shows it to every user: it
    // comes from KALVENDO_MQTT_PASSWORD or from this file.
    QString passwordFile;
    QString caFile;
    QString certFile;
    QString keyFile;
    bool homeAssistant = false; // retained discovery messages for Home Assistant
    QString spool; // the folder the readings wait in until the broker has them

    bool enabled() const { return !host.isEmpty(); }
};

// Reads mqtt://host[:port] or mqtts://host[:port]. On failure returns false with one German
// sentence in *error.
bool parseMqttUrl(const QString &url, MqttSettings *settings, QString *error);

// The options both programs take for publishing, each with the name of its value, its line in
// --help, and what it sets; a value it cannot take gives one German sentence.
struct MqttOptionRule {
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *help;
    QString (*apply)(MqttSettings &settings, const QString &value);
};
const QList<MqttOptionRule> &mqttOptionRules();

// The password: the first line of the password file where one is named, else
// KALVENDO_MQTT_PASSWORD. A file that other users may read is named in *warning. On failure
// returns false with the reason.
bool readMqttPassword(
    const MqttSettings &settings, QString *password, QString *warning, QString *error);

// Where the spool goes when --spool names no folder: the state folder systemd gives a
// service (STATE_DIRECTORY), else the user's cache folder.
QString defaultSpoolFolder(const QString &program);
