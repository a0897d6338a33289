// SPDX-License-Identifier: GPL-3.0-or-later
#include "logoptions.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// Seconds as a decimal with a point, above 0 and at most a year; in milliseconds.
bool parseSeconds(const QString &text, qint64 *ms)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 366.0 * 24 * 3600)
        return false;
    *ms = std::max<qint64>(1, std::llround(seconds * 1000));
    return true;
}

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
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("gerät"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("format"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("datei"));
    const QCommandLineOption encoding(QStringLiteral("encoding"), {}, QStringLiteral("code"));
    const QCommandLineOption crlf(QStringLiteral("crlf"));
    const QCommandLineOption count(QStringLiteral("count"), {}, QStringLiteral("n"));
    const QCommandLineOption duration(QStringLiteral("duration"), {}, QStringLiteral("s"));
    const QCommandLineOption every(QStringLiteral("every"), {}, QStringLiteral("s"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions(
        {port, format, output, encoding, crlf, count, duration, every, quiet, help, version});

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {LogCommandLine::Action::Help, {}, {}};
    if (parser.isSet(version))
        return {LogCommandLine::Action::Version, {}, {}};
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unerwartetes Argument „%1“.")
                              .arg(parser.positionalArguments().first()));
    for (const QCommandLineOption *once :
        {&port, &format, &output, &encoding, &count, &duration, &every}) {
        if (parser.values(*once).size() > 1)
            return usageError(QStringLiteral("Die Option --%1 ist mehrfach angegeben.")
                                  .arg(once->names().first()));
    }

    LogCommandLine out;
    LogOptions &o = out.options;
    if (parser.isSet(port)) {
        o.port = parser.value(port);
        if (o.port.isEmpty())
            return usageError(QStringLiteral("--port braucht ein Gerät."));
    }
    if (parser.isSet(format)) {
        const QString f = parser.value(format);
        if (f == QLatin1String("csv"))
            o.format = LogFormat::Csv;
        else if (f == QLatin1String("tsv"))
            o.format = LogFormat::Tsv;
        else if (f == QLatin1String("jsonl"))
            o.format = LogFormat::JsonLines;
        else
            return usageError(
                QStringLiteral("Unbekanntes Format „%1“: erlaubt sind csv, tsv und jsonl.").arg(f));
    }
    if (parser.isSet(output)) {
        o.output = parser.value(output);
        if (o.output.isEmpty())
            return usageError(QStringLiteral("--output braucht einen Dateinamen."));
    }
    if (parser.isSet(encoding)) {
        const QString e = parser.value(encoding);
        if (e == QLatin1String("utf-8"))
            o.encoding = LogEncoding::Utf8;
        else if (e == QLatin1String("cp1252"))
            o.encoding = LogEncoding::Cp1252;
        else
            return usageError(
                QStringLiteral("Unbekannte Kodierung „%1“: erlaubt sind utf-8 und cp1252.").arg(e));
    }
    if (o.format == LogFormat::JsonLines && o.encoding != LogEncoding::Utf8)
        return usageError(QStringLiteral("JSON Lines wird immer in UTF-8 geschrieben."));
    o.crlf = parser.isSet(crlf);
    if (parser.isSet(count)) {
        bool ok = false;
        o.count = parser.value(count).toLongLong(&ok);
        if (!ok || o.count <= 0)
            return usageError(QStringLiteral("--count braucht eine ganze Zahl größer als 0."));
    }
    if (parser.isSet(duration) && !parseSeconds(parser.value(duration), &o.durationMs))
        return usageError(
            QStringLiteral("--duration braucht eine Zahl von Sekunden größer als 0."));
    if (parser.isSet(every) && !parseSeconds(parser.value(every), &o.everyMs))
        return usageError(QStringLiteral("--every braucht eine Zahl von Sekunden größer als 0."));
    o.quiet = parser.isSet(quiet);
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
        "  --duration SEKUNDEN   nach so vielen Sekunden aufhören\n"
        "  --every SEKUNDEN      eine Zeile je Zeitraum statt je Messwert: der letzte\n"
        "                        Messwert des Zeitraums, in csv und jsonl mit count, min,\n"
        "                        max und mean über die Messwerte gleicher Funktion und\n"
        "                        gleichen Bereichs\n"
        "  --quiet               keine Hinweise auf der Standardfehlerausgabe\n"
        "  -h, --help            diese Hilfe zeigen\n"
        "  --version             die Version zeigen\n"
        "\n"
        "Formate:\n"
        "  csv    nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax\n"
        "  jsonl  ein JSON-Objekt je Zeile mit denselben Schlüsseln\n"
        "  tsv    die Spalten des Exports: NO., Funk, Daten, Gerät, Zeit\n"
        "\n"
        "SIGINT und SIGTERM beenden die laufende Zeile, schließen die Datei und enden\n"
        "mit Status 0. Zieht man das USB-Kabel, wartet kalvendo-log auf dasselbe Gerät\n"
        "und zählt weiter.\n"
        "\n"
        "Exit-Status: 0 nach --count, --duration oder einem Signal; 1 wenn keine Brücke\n"
        "gefunden wird, das Gerät nicht geöffnet werden kann, die Verbindung zu einem\n"
        "Gerät abreißt, das nicht zurückkommt, oder Schreiben misslingt; 2 bei falschem\n"
        "Aufruf.\n"
        "\n"
        "Mehr in man kalvendo-log.\n");
}
