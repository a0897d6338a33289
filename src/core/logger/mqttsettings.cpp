// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqttsettings.h"

#include "core/files/nativename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

bool parseMqttUrl(const QString &url, MqttSettings *settings, QString *error)
{
    // StrictMode makes QUrl refuse text it would otherwise try to correct.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid()
        || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        *error = QStringLiteral("--mqtt braucht eine Adresse der Form mqtt://rechner[:port] oder "
                                "mqtts://rechner[:port], nicht „%1“.")
                     .arg(url);
        return false;
    }
    // Checked apart from the scheme so the error can say that the host is what is missing.
    if (parsed.host().isEmpty()) {
        *error = QStringLiteral("In „%1“ fehlt der Rechner des Brokers.").arg(url);
        return false;
    }
    if (!parsed.path().isEmpty() && parsed.path() != QLatin1String("/")) {
        *error = QStringLiteral("„%1“: Der Broker wird ohne Pfad angegeben.").arg(url);
        return false;
    }
    settings->tls = scheme == QLatin1String("mqtts");
    settings->host = parsed.host();
    settings->port = parsed.port(settings->tls ? 8883 : 1883);
    return true;
}

const QList<MqttOptionRule> &mqttOptionRules()
{
    // Built once on first use. Parsed pairs its options with these rules by index, so their order
    // matters.
    static const QList<MqttOptionRule> rules = {
        {"mqtt", "url",
            "jeden Messwert an einen MQTT-Broker senden: mqtt://rechner[:port] oder "
            "mqtts://rechner[:port]",
            [](MqttSettings &s, const QString &v) {
                QString error;
                return parseMqttUrl(v, &s, &error) ? QString() : error;
            }},
        {"mqtt-topic", "präfix", "die Themen beginnen mit PRÄFIX statt mit kalvendo",
            [](MqttSettings &s, const QString &v) {
                s.topicPrefix = v;
                // The prefix is stored first and then checked. An empty prefix, or one containing
                // the MQTT wildcards # or +, is refused.
                return v.isEmpty() || v.contains(u'#') || v.contains(u'+')
                    ? QStringLiteral("--mqtt-topic braucht ein Präfix ohne # und +.")
                    : QString();
            }},
        {"mqtt-user", "name",
            "als NAME am Broker anmelden (das Passwort aus KALVENDO_MQTT_PASSWORD oder "
            "--mqtt-password-file)",
            [](MqttSettings &s, const QString &v) {
                s.user = v;
                return v.isEmpty() ? QStringLiteral("--mqtt-user braucht einen Namen.") : QString();
            }},
        {"mqtt-password-file", "datei", "das Passwort steht in der ersten Zeile von DATEI",
            [](MqttSettings &s, const QString &v) {
                s.passwordFile = v;
                return QString();
            }},
        {"mqtt-cafile", "datei",
            "die Zertifizierungsstelle, gegen die das Zertifikat des Brokers geprüft wird",
            [](MqttSettings &s, const QString &v) {
                s.caFile = v;
                return QString();
            }},
        {"mqtt-cert", "datei", "das eigene Zertifikat für die Anmeldung per TLS",
            [](MqttSettings &s, const QString &v) {
                s.certFile = v;
                return QString();
            }},
        {"mqtt-key", "datei", "der Schlüssel zum eigenen Zertifikat",
            [](MqttSettings &s, const QString &v) {
                s.keyFile = v;
                return QString();
            }},
        {"spool", "ordner", "hier warten die Messwerte, bis der Broker sie hat",
            [](MqttSettings &s, const QString &v) {
                s.spool = v;
                return v.isEmpty() ? QStringLiteral("--spool braucht einen Ordner.") : QString();
            }},
        {"ha-discovery", nullptr, "jedes Messgerät für Home Assistant als Sensor bekannt machen",
            [](MqttSettings &s, const QString &) {
                s.homeAssistant = true;
                return QString();
            }},
    };
    return rules;
}

bool readMqttPassword(
    const MqttSettings &settings, QString *password, QString *warning, QString *error)
{
    const QByteArray fromEnvironment = qgetenv("KALVENDO_MQTT_PASSWORD");
    // Without --mqtt-password-file the environment variable is the password, which is empty if it
    // is unset. A given file always wins over the variable.
    if (settings.passwordFile.isEmpty()) {
        *password = QString::fromUtf8(fromEnvironment);
        return true;
    }
    const QByteArray native = nativeName(settings.passwordFile);
    // Any open error is reported with the name shownName gives and Qt's error string.
    QFile file(QFile::decodeName(native));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Passwortdatei %1 lässt sich nicht lesen: %2")
                     .arg(shownName(settings.passwordFile), file.errorString());
        return false;
    }
    *password = QString::fromUtf8(file.readLine()).remove(u'\r').remove(u'\n');
    // A file that group or others can read still yields its password; it only sets the warning.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (file.permissions() & others)
        *warning = QStringLiteral("Die Passwortdatei %1 ist auch für andere Benutzer lesbar; "
                                  "besser: chmod 600 %1")
                       .arg(shownName(settings.passwordFile));
    return true;
}

QString defaultSpoolFolder(const QString &program)
{
    // systemd names the service's own state folders, separated by colons.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    if (!state.isEmpty())
        return state + QStringLiteral("/spool");
    // Without STATE_DIRECTORY the folder is under XDG_CACHE_HOME, or ~/.cache when that is unset:
    // program "kalvendo-log" gives "$HOME/.cache/kalvendo-log/spool".
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    return (cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache) + u'/' + program
        + QStringLiteral("/spool");
}
