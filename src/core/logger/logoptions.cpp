// SPDX-License-Identifier: GPL-3.0-or-later
#include "logoptions.h"

#include <QCommandLineParser>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The longest --duration and --every: a leap year.
constexpr double kMostSeconds = 366.0 * 24 * 3600;

// Seconds as a decimal with a point, above 0 and at most a leap year; in milliseconds.
bool parseSeconds(const QString &text, qint64 *ms)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMostSeconds)
        return false;
    *ms = std::max<qint64>(1, std::llround(seconds * 1000));
    return true;
}

QString secondsWanted(const char *option)
{
    return QStringLiteral("--%1 braucht eine Zahl von Sekunden größer als 0 und höchstens %2 "
                          "(366 Tage).")
        .arg(QLatin1String(option))
        .arg(qint64(kMostSeconds));
}

// The words an option takes, and what each means.
template <typename T> struct Choice {
    const char *word;
    T value;
};
constexpr Choice<LogFormat> kFormats[]
    = {{"csv", LogFormat::Csv}, {"tsv", LogFormat::Tsv}, {"jsonl", LogFormat::JsonLines}};
constexpr Choice<LogEncoding> kEncodings[]
    = {{"utf-8", LogEncoding::Utf8}, {"cp1252", LogEncoding::Cp1252}};

// The word's meaning; or, for a word that is none of them, empty text and the words
// allowed as a German list ("csv, tsv und jsonl") in *allowed.
template <typename T, std::size_t N>
std::optional<T> choose(const Choice<T> (&choices)[N], const QString &word, QString *allowed)
{
    QStringList words;
    for (const Choice<T> &c : choices) {
        if (word == QLatin1String(c.word))
            return c.value;
        words << QString::fromLatin1(c.word);
    }
    const QString last = words.takeLast();
    *allowed = words.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    return std::nullopt;
}

// One option of the command line: its name, the name of its value (none for a switch), and
// how its value goes into the options, with the German sentence for a value it cannot take.
struct OptionRule {
    const char *name;
    const char *valueName;
    QString (*apply)(LogOptions &options, const QString &value);
};

const OptionRule kRules[] = {
    {"port", "gerät",
        [](LogOptions &o, const QString &v) {
            o.port = v;
            return v.isEmpty() ? QStringLiteral("--port braucht ein Gerät.") : QString();
        }},
    {"format", "format",
        [](LogOptions &o, const QString &v) {
            QString allowed;
            const std::optional<LogFormat> format = choose(kFormats, v, &allowed);
            o.format = format.value_or(o.format);
            return format
                ? QString()
                : QStringLiteral("Unbekanntes Format „%1“: erlaubt sind %2.").arg(v, allowed);
        }},
    {"output", "datei",
        [](LogOptions &o, const QString &v) {
            o.output = v;
            return v.isEmpty() ? QStringLiteral("--output braucht einen Dateinamen.") : QString();
        }},
    {"encoding", "code",
        [](LogOptions &o, const QString &v) {
            QString allowed;
            const std::optional<LogEncoding> encoding = choose(kEncodings, v, &allowed);
            o.encoding = encoding.value_or(o.encoding);
            return encoding
                ? QString()
                : QStringLiteral("Unbekannte Kodierung „%1“: erlaubt sind %2.").arg(v, allowed);
        }},
    {"crlf", nullptr,
        [](LogOptions &o, const QString &) {
            o.crlf = true;
            return QString();
        }},
    {"count", "n",
        [](LogOptions &o, const QString &v) {
            bool ok = false;
            o.count = v.toLongLong(&ok);
            return ok && o.count > 0
                ? QString()
                : QStringLiteral("--count braucht eine ganze Zahl größer als 0.");
        }},
    {"duration", "s",
        [](LogOptions &o, const QString &v) {
            return parseSeconds(v, &o.durationMs) ? QString() : secondsWanted("duration");
        }},
    {"every", "s",
        [](LogOptions &o, const QString &v) {
            return parseSeconds(v, &o.everyMs) ? QString() : secondsWanted("every");
        }},
    {"quiet", nullptr,
        [](LogOptions &o, const QString &) {
            o.quiet = true;
            return QString();
        }},
};

LogCommandLine usageError(const QString &error)
{
    LogCommandLine out;
    out.action = LogCommandLine::Action::UsageError;
    out.error = error;
    return out;
}

} // namespace

LogCommandLine parseLogCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::vector<QCommandLineOption> options;
    for (const OptionRule &rule : kRules) {
        options.emplace_back(QString::fromLatin1(rule.name), QString(),
            rule.valueName ? QString::fromUtf8(rule.valueName) : QString());
        parser.addOption(options.back());
    }
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({help, version});

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {LogCommandLine::Action::Help, {}, {}};
    if (parser.isSet(version))
        return {LogCommandLine::Action::Version, {}, {}};
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unerwartetes Argument „%1“.")
                              .arg(parser.positionalArguments().first()));
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (kRules[i].valueName && parser.values(options[i]).size() > 1)
            return usageError(QStringLiteral("Die Option --%1 ist mehrfach angegeben.")
                                  .arg(QLatin1String(kRules[i].name)));
    }

    LogCommandLine out;
    LogOptions &o = out.options;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!parser.isSet(options[i]))
            continue;
        const QString error = kRules[i].apply(o, parser.value(options[i]));
        if (!error.isEmpty())
            return usageError(error);
    }
    if (o.format == LogFormat::JsonLines && o.encoding != LogEncoding::Utf8)
        return usageError(QStringLiteral("JSON Lines wird immer in UTF-8 geschrieben."));
    return out;
}

QString logHelpText()
{
    return QStringLiteral(
        "Aufruf: kalvendo-log [OPTIONEN]\n"
        "\n"
        "Schreibt jeden Messwert des Handmultimeters als eine Zeile, sobald er ankommt,\n"
        "auf die Standardausgabe oder ans Ende einer Datei. Ohne Bildschirm.\n"
        "\n"
        "Optionen:\n"
        "  --port GERÄT          dieses serielle Gerät öffnen (COM1 bis COM16 sind\n"
        "                        /dev/ttyUSB0 bis /dev/ttyUSB15, ein Name mit \"/\" ist ein\n"
        "                        Pfad, jeder andere ein Gerät unter /dev); ohne --port wird\n"
        "                        die USB-Brücke des Messgeräts gesucht\n"
        "  --format FORMAT       csv (Vorgabe), tsv oder jsonl\n"
        "  --output DATEI        an DATEI anhängen statt auf die Standardausgabe schreiben;\n"
        "                        die Datei wird mindestens einmal je Sekunde auf die\n"
        "                        Platte geschrieben\n"
        "  --encoding KODIERUNG  utf-8 (Vorgabe) oder cp1252 (nur csv und tsv)\n"
        "  --crlf                Zeilen mit CR LF beenden (csv tut das immer)\n"
        "  --count N             nach N Zeilen aufhören\n"
        "  --duration SEKUNDEN   nach so vielen Sekunden aufhören (höchstens 31622400,\n"
        "                        366 Tage)\n"
        "  --every SEKUNDEN      eine Zeile je Zeitraum statt je Messwert (höchstens\n"
        "                        31622400): der letzte Messwert des Zeitraums, in csv\n"
        "                        und jsonl mit count, min, max und mean über die\n"
        "                        Messwerte gleicher Funktion und gleichen Bereichs\n"
        "  --quiet               keine Hinweise auf der Standardfehlerausgabe\n"
        "  -h, --help            diese Hilfe zeigen\n"
        "  --version             die Version zeigen\n"
        "\n"
        "Formate:\n"
        "  csv    nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax\n"
        "  jsonl  ein JSON-Objekt je Zeile mit denselben Schlüsseln\n"
        "  tsv    die Spalten des Exports: NO., Funk, Daten, Gerät, Zeit\n"
        "\n"
        "SIGINT, SIGTERM und SIGHUP beenden die laufende Zeile, schließen den Anschluss\n"
        "und die Datei und enden mit Status 0, auch wenn die Ausgabe keine Zeilen mehr\n"
        "annimmt; was nicht mehr geschrieben wurde, steht auf der Standardfehlerausgabe.\n"
        "Zieht man das USB-Kabel, wartet kalvendo-log auf dasselbe Gerät und zählt weiter.\n"
        "\n"
        "Exit-Status: 0 nach --count, --duration oder einem Signal; 1 wenn keine Brücke\n"
        "gefunden wird, das Gerät nicht geöffnet werden kann, die Verbindung zu einem\n"
        "Gerät abreißt, das nicht zurückkommt, oder Schreiben misslingt; 2 bei falschem\n"
        "Aufruf.\n"
        "\n"
        "Mehr in man kalvendo-log.\n");
}
