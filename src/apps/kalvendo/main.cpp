// SPDX-License-Identifier: GPL-3.0-or-later
// MainMod: start-up of the program.
#include "core/files/nativename.h"
#include "core/logger/mqttsettings.h"
#include "platform/gui/accessibility.h"
#include "platform/serial/endingsignals.h"
#include "ui/shell/mainform.h"
#include "ui/shell/programparts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// --help and --version only print, so they must work where there is no display, as in a
// terminal over ssh; the window system is not even looked for then.
void skipWindowSystemForPrintingOptions(int argc, char *argv[])
{
    static constexpr const char *printingOptions[]
        = {"-h", "--help", "--help-all", "-?", "-v", "--version"};
    for (int i = 1; i < argc; ++i) {
        for (const char *option : printingOptions) {
            if (std::strcmp(argv[i], option) == 0
                && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
                return;
            }
        }
    }
}

// Over ssh, or on a console, there is no screen to show the window on: say so in one
// line instead of Qt's advice to reinstall and an abort.
bool hasGraphicalSession()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// A display that is named but does not answer (a stale DISPLAY, a compositor that has gone)
// makes Qt end the program with an abort and its advice in English. While the window system
// is being reached, Qt's messages wait here: its fatal one becomes the program's own German
// line and status 1, as without any display; once the window system is up, the others are
// passed on as they came.
class DisplayWatch {
public:
    DisplayWatch() { s_previous = qInstallMessageHandler(&DisplayWatch::held); }
    ~DisplayWatch()
    {
        qInstallMessageHandler(s_previous);
        for (const Held &m : s_held) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
            s_previous(m.type, context, m.message);
        }
        s_held.clear();
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString message;
    };

    static void held(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtFatalMsg) {
            const QByteArray display
                = qgetenv(qEnvironmentVariableIsEmpty("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY");
            std::fprintf(stderr,
                "kalvendo: Kalvendo braucht eine grafische Sitzung (X11 oder Wayland), aber die "
                "Anzeige „%s“ antwortet nicht.\n",
                display.constData());
            std::_Exit(1);
        }
        s_held.push_back({type, QByteArray(context.category), message});
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<Held> s_held;
};

// Qt's own dialogs in German ("Ja", "Nein", the file dialog's labels), as the rest of
// the program speaks.
void loadGermanTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace

int Main(int argc, char *argv[])
{
    // Before any thread starts (Qt starts some of its own): every thread inherits the block.
    const int endingSignals = blockEndingSignals();
    skipWindowSystemForPrintingOptions(argc, argv);
    if (!hasGraphicalSession()) {
        std::fputs("kalvendo: Kalvendo braucht eine grafische Sitzung (X11 oder Wayland), aber "
                   "weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.\n",
            stderr);
        return 1;
    }
    installAccessibleRoles();
    std::optional<DisplayWatch> watch(std::in_place);
    QApplication app(argc, argv);
    watch.reset();
    QApplication::setApplicationName(QStringLiteral("kalvendo"));
    QApplication::setApplicationVersion(QStringLiteral(KALVENDO_VERSION));

    loadGermanTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kalvendo: Datenlogger für ein Handmultimeter"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Öffnet dieses serielle Gerät beim Start, statt die "
                       "USB-Brücke des Messgeräts zu suchen."),
        QStringLiteral("gerät"));
    parser.addOption(portOption);
    // Beside the window, the readings may go to an MQTT broker, as kalvendo-log sends them.
    std::vector<QCommandLineOption> mqttOptions;
    for (const MqttOptionRule &rule : mqttOptionRules()) {
        mqttOptions.emplace_back(QString::fromLatin1(rule.name), QString::fromUtf8(rule.help),
            rule.valueName ? QString::fromUtf8(rule.valueName) : QString());
        parser.addOption(mqttOptions.back());
    }
    // The arguments as given: a device named by any bytes stays that device.
    parser.process(argumentsAsGiven(argc, argv));
    MqttSettings mqtt;
    for (std::size_t i = 0; i < mqttOptions.size(); ++i) {
        if (!parser.isSet(mqttOptions[i]))
            continue;
        const QString error
            = mqttOptionRules()[qsizetype(i)].apply(mqtt, parser.value(mqttOptions[i]));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "kalvendo: %s\n", qPrintable(error));
            return 1;
        }
    }

    ProgramParts parts;
    if (mqtt.enabled()) {
        if (mqtt.spool.isEmpty())
            mqtt.spool = defaultSpoolFolder(QStringLiteral("kalvendo"));
        QString password;
        QString warning;
        QString error;
        if (!readMqttPassword(mqtt, &password, &warning, &error)
            || !parts.startPublishing(mqtt, password, &error)) {
            std::fprintf(stderr, "kalvendo: %s\n", qPrintable(error));
            return 1;
        }
        if (!warning.isEmpty())
            std::fprintf(stderr, "kalvendo: %s\n", qPrintable(warning));
        // A broker that refuses the login stops the publishing; the window goes on.
        QObject::connect(&parts.publishing->publisher, &MeterPublisher::refused, &app,
            [&parts](const QString &reason) {
                std::fprintf(stderr, "kalvendo: %s\n", qPrintable(reason));
                parts.publishing->publisher.stop();
            });
    }
    MainForm mainForm(parts.services());
    parts.setDialogParent(&mainForm);
    // A logout or a stop from the system closes the port as the window's close does, so
    // that the next program finds it free; there is nobody left to ask about saving.
    QSocketNotifier ending(qintptr(endingSignals), QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &mainForm, [&] {
        takeEndingSignal(endingSignals);
        mainForm.endForSignal();
        QApplication::quit();
    });
    mainForm.show();
    mainForm.MDIForm_Load(parser.value(portOption));
    return app.exec();
}

int main(int argc, char *argv[])
{
    return Main(argc, argv);
}
