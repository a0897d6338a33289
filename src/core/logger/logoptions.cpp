// SPDX-License-Identifier: GPL-3.0-or-later
#include "logoptions.h"

#include <QCommandLineParser>
#include <QFile>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The longest --duration and --every: a leap year.
constexpr double kMostSeconds = 366.0 * 24 * 3600;
// The most readings --pre keeps, as many as the window's log holds.
constexpr int kMostKept = 50000;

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

// The sentence for a --duration or --every value that parseSeconds refuses; the limit is printed
// as the whole number 31622400.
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
// The order of each table is the order in which its words are listed in the error text of choose.
constexpr Choice<LogFormat> kFormats[] = {{"csv", LogFormat::Csv}, {"tsv", LogFormat::Tsv},
    {"jsonl", LogFormat::JsonLines}, {"influx", LogFormat::Influx}};
constexpr Choice<LogEncoding> kEncodings[]
    = {{"utf-8", LogEncoding::Utf8}, {"cp1252", LogEncoding::Cp1252}};

// The word's meaning; or, for a word that is none of them, empty text and the words
// allowed as a German list ("csv, tsv und jsonl") in *allowed.
template <typename T, std::size_t N>
std::optional<T> choose(const Choice<T> (&choices)[N], const QString &word, QString *allowed)
{
    // Matching is exact and case-sensitive, so "CSV" is refused. Words are gathered only until a
    // match, but on no match every word has been gathered.
    QStringList words;
    for (const Choice<T> &c : choices) {
        if (word == QLatin1String(c.word))
            return c.value;
        words << QString::fromLatin1(c.word);
    }
    // The last word is joined with " und " and the rest with commas: kFormats gives "csv, tsv,
    // jsonl und influx", kEncodings gives "utf-8 und cp1252". A table always holds at least one
    // entry, so takeLast has a word to take.
    const QString last = words.takeLast();
    *allowed = words.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    return std::nullopt;
}

// One option of the command line: its name, the name of its value (none for a switch), and
// how its value goes into the options, with the German sentence for a value it cannot take.
// An option given more than once is refused unless it may be repeated.
struct OptionRule {
    const char *name;
    const char *valueName;
    // Returns empty text when the value is accepted. Some rules write into the options even when
    // they refuse the value, so the options are only usable when every rule returned empty text.
    QString (*apply)(LogOptions &options, const QString &value);
    bool repeatable = false;
};

// Parsed builds its own options in this order, and Parsed::apply finds each rule by that same
// index. Moving or adding an entry therefore changes both, and it also changes the order in which
// rules are applied.
const OptionRule kRules[] = {
    {"port", "gerät",
        [](LogOptions &o, const QString &v) {
            o.port = v;
            // An empty value is stored first and then refused, so the run still ends with a usage
            // error.
            return v.isEmpty() ? QStringLiteral("--port braucht ein Gerät.") : QString();
        }},
    {"format", "format",
        [](LogOptions &o, const QString &v) {
            QString allowed;
            const std::optional<LogFormat> format = choose(kFormats, v, &allowed);
            // An unknown word leaves the previous format in place; the error text alone stops the
            // run.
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
            // A failed conversion sets count to 0, so "abc", "0" and "-3" all end in the same
            // error.
            o.count = v.toLongLong(&ok);
            return ok && o.count > 0
                ? QString()
                : QStringLiteral("--count braucht eine ganze Zahl größer als 0.");
        }},
    {"duration", "s",
        [](LogOptions &o, const QString &v) {
            // On a refused value durationMs keeps its earlier value; the returned sentence names
            // the option.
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
    {"meter", "name=gerät",
        [](LogOptions &o, const QString &v) {
            // The name is the text before the first "=" and the port is everything after it:
            // "bench-1=/dev/ttyUSB0" gives name "bench-1" and port "/dev/ttyUSB0". A value without
            // "=" leaves the port empty and is refused.
            const QString name = v.section(u'=', 0, 0);
            const QString port = v.section(u'=', 1);
            if (!isPlainName(name) || port.isEmpty())
                return QStringLiteral("--meter braucht NAME=GERÄT; der Name besteht aus "
                                      "Buchstaben, Ziffern, - und _, nicht aus „%1“.")
                    .arg(v);
            // Meters add up across the config file and the command line. The same name given in
            // both places is refused here, just like one given twice in either place.
            for (const MeterPort &m : std::as_const(o.meters))
                if (m.name == name)
                    return QStringLiteral("Das Messgerät „%1“ ist zweimal angegeben.").arg(name);
            o.meters.append({name, port});
            return QString();
        },
        true},
    {"alarm", "alarm",
        [](LogOptions &o, const QString &v) {
            QString error;
            // The rule is appended only when parseAlarmRule yields one. Its error text is passed
            // on unchanged, and empty text means the alarm was accepted.
            const std::optional<AlarmRule> rule = parseAlarmRule(v, &error);
            if (rule)
                o.alarms.append(*rule);
            return error;
        },
        true},
    {"on-alarm", "programm",
        [](LogOptions &o, const QString &v) {
            o.onAlarm = v;
            return v.isEmpty() ? QStringLiteral("--on-alarm braucht ein Programm.") : QString();
        }},
    {"start-when", "bedingung",
        [](LogOptions &o, const QString &v) {
            QString error;
            // Each value replaces the condition from before, so a later --start-when counts over
            // an earlier one.
            o.gate.start = parseCondition(QStringLiteral("--start-when"), v, &error);
            return error;
        }},
    {"stop-when", "bedingung",
        [](LogOptions &o, const QString &v) {
            QString error;
            o.gate.stop = parseCondition(QStringLiteral("--stop-when"), v, &error);
            return error;
        }},
    {"pre", "n",
        [](LogOptions &o, const QString &v) {
            bool ok = false;
            // Values are accepted from 1 to 50000; a failed conversion gives 0 and is refused.
            o.gate.pre = v.toInt(&ok);
            return ok && o.gate.pre > 0 && o.gate.pre <= kMostKept
                ? QString()
                : QStringLiteral("--pre braucht eine ganze Zahl von 1 bis %1.").arg(kMostKept);
        }},
};

// The meter a rule names with "on" must be one of the run's: a name of --meter, or "meter",
// the name of the one meter of a plain run.
QString unknownMeter(const LogOptions &o)
{
    // Collects the names a condition's meter may take: the --meter names, or, when none are given,
    // the one name meterName gives for an empty text.
    QStringList names;
    for (const MeterPort &m : o.meters)
        names << m.name;
    if (names.isEmpty())
        names << meterName(QString());
    // An empty meter means the condition names no meter, and such a condition is always accepted.
    const auto unknown
        = [&](const QString &meter) { return !meter.isEmpty() && !names.contains(meter); };
    for (const AlarmRule &rule : o.alarms)
        if (unknown(rule.condition.meter))
            return QStringLiteral("Alarm „%1“: Es gibt kein Messgerät „%2“ (es gibt %3).")
                .arg(rule.name, rule.condition.meter, names.join(QStringLiteral(", ")));
    // The gate conditions are checked only after every alarm, and only the first unknown meter
    // found is reported.
    for (const auto &[option, condition] :
        {std::pair{"--start-when", o.gate.start}, std::pair{"--stop-when", o.gate.stop}})
        if (condition && unknown(condition->meter))
            return QStringLiteral("%1: Es gibt kein Messgerät „%2“ (es gibt %3).")
                .arg(QLatin1String(option), condition->meter, names.join(QStringLiteral(", ")));
    return {};
}

// The lines of a --config file as arguments: "--option value" a line, the value being the
// rest of the line as it stands; blank lines and lines starting with # say nothing.
bool configArguments(const QString &path, QStringList *arguments, QString *error)
{
    // Reading stops at the first bad line. Lines before it may already have been appended to
    // *arguments, so callers must use *arguments only when this returns true.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Konfiguration %1 lässt sich nicht lesen: %2")
                     .arg(path, file.errorString());
        return false;
    }
    // Counts every physical line, blank and # lines included, so the number in the error matches
    // the line in the file.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        // trimmed drops the line end and any spaces around the line, so an indented "  # note"
        // counts as a comment too.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!line.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("%1, Zeile %2: Eine Zeile beginnt mit einer Option (--…).")
                         .arg(path)
                         .arg(number);
            return false;
        }
        // "--every 2.5" gives "--every" and "2.5"; "--output my file.csv" keeps "my file.csv" as
        // one value. "--crlf" has no blank, so left(-1) takes the whole line and no value follows.
        const qsizetype blank = line.indexOf(u' ');
        *arguments << line.left(blank);
        if (blank > 0)
            *arguments << line.mid(blank + 1).trimmed();
    }
    return true;
}

// Builds a result whose only content is the action UsageError and the error sentence; its options
// keep their defaults.
LogCommandLine usageError(const QString &error)
{
    LogCommandLine out;
    out.action = LogCommandLine::Action::UsageError;
    out.error = error;
    return out;
}

} // namespace

namespace {

// The options as one parser sees them: the logger's own rules, then the publishing rules.
struct Parsed {
    QCommandLineParser parser;
    // own[i] is the option built from kRules[i]; apply relies on that pairing by index.
    std::vector<QCommandLineOption> own;
    // mqtt[i] is the option built from mqttOptionRules()[i], paired by index in the same way.
    std::vector<QCommandLineOption> mqtt;
    // --config takes a value but has no entry in kRules, so apply never handles it;
    // parseLogCommandLine reads it itself.
    QCommandLineOption config{QStringLiteral("config"), {}, QStringLiteral("datei")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};

    Parsed()
    {
        // With this mode "-port x" is read like "--port x" instead of as the letters p, o, r and
        // t.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const OptionRule &rule : kRules) {
            // A rule with no value name becomes an option without a value, that is a switch.
            own.emplace_back(QString::fromLatin1(rule.name), QString(),
                rule.valueName ? QString::fromUtf8(rule.valueName) : QString());
            parser.addOption(own.back());
        }
        for (const MqttOptionRule &rule : mqttOptionRules()) {
            mqtt.emplace_back(QString::fromLatin1(rule.name), QString(),
                rule.valueName ? QString::fromUtf8(rule.valueName) : QString());
            parser.addOption(mqtt.back());
        }
        parser.addOptions({config, help, version});
    }

    // The options' values go into o; later values of a single option count over earlier ones
    // when `later` says so (a command line over its config file).
    QString apply(LogOptions &o, bool twiceIsAnError) const
    {
        // Values are applied rule by rule in table order, and within a repeatable rule in the
        // order they were given.
        for (std::size_t i = 0; i < own.size(); ++i) {
            const QStringList values = parser.values(own[i]);
            // A switch has no values but is set, so its rule runs once with empty text. Giving a
            // switch twice is not refused here.
            if (values.isEmpty() && parser.isSet(own[i]))
                if (const QString error = kRules[i].apply(o, {}); !error.isEmpty())
                    return error;
            // With twiceIsAnError false, the later branch keeps only the last value. Both callers
            // pass true, so a non-repeatable option given twice on one command line or in one file
            // is refused.
            if (values.size() > 1 && !kRules[i].repeatable && twiceIsAnError)
                return QStringLiteral("Die Option --%1 ist mehrfach angegeben.")
                    .arg(QLatin1String(kRules[i].name));
            // values.mid(size - 1) is the last value; for an empty list it is mid(-1), which is
            // the empty list again.
            for (const QString &value :
                kRules[i].repeatable ? values : values.mid(values.size() - 1))
                if (const QString error = kRules[i].apply(o, value); !error.isEmpty())
                    return error;
        }
        const QList<MqttOptionRule> &rules = mqttOptionRules();
        for (std::size_t i = 0; i < mqtt.size(); ++i) {
            const QStringList values = parser.values(mqtt[i]);
            // Options that are not given are skipped, so MqttSettings keeps its defaults for them.
            if (!parser.isSet(mqtt[i]))
                continue;
            if (values.size() > 1 && twiceIsAnError)
                return QStringLiteral("Die Option --%1 ist mehrfach angegeben.")
                    .arg(QLatin1String(rules[qsizetype(i)].name));
            // values.value(-1) yields empty text for a switch such as --ha-discovery, which has no
            // value.
            if (const QString error
                = rules[qsizetype(i)].apply(o.mqtt, values.value(values.size() - 1));
                !error.isEmpty())
                return error;
        }
        return {};
    }
};

} // namespace

// Order of the checks: parse errors, then --help, then --version, then stray arguments, then the
// config file, then the command line, and last the checks across options on the merged result.
LogCommandLine parseLogCommandLine(const QStringList &arguments)
{
    Parsed given;
    // parse fails on an unknown option, or on an option that lacks its value.
    if (!given.parser.parse(arguments))
        return usageError(given.parser.errorText());
    // --help wins over --version and over every other option, even a bad one, as long as parsing
    // succeeded.
    if (given.parser.isSet(given.help))
        return {LogCommandLine::Action::Help, {}, {}};
    if (given.parser.isSet(given.version))
        return {LogCommandLine::Action::Version, {}, {}};
    if (!given.parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unerwartetes Argument „%1“.")
                              .arg(given.parser.positionalArguments().first()));

    LogCommandLine out;
    LogOptions &o = out.options;
    if (given.parser.isSet(given.config)) {
        // QCommandLineParser::parse skips its first argument as the program name, so the program's
        // own first argument is put in front of the file's lines.
        QStringList fromFile{arguments.value(0)};
        QString unreadable;
        if (!configArguments(given.parser.value(given.config), &fromFile, &unreadable))
            return usageError(unreadable);
        // A separate parser for the file, so values from the file and from the command line are
        // never counted together as one option given twice.
        Parsed file;
        if (!file.parser.parse(fromFile))
            return usageError(QStringLiteral("%1: %2").arg(
                given.parser.value(given.config), file.parser.errorText()));
        // A config file may not name another one, so --config never nests.
        if (file.parser.isSet(file.config))
            return usageError(QStringLiteral("Eine Konfiguration nennt keine weitere."));
        if (const QString error = file.apply(o, true); !error.isEmpty())
            return usageError(error);
    }
    // The command line is applied after the file, so its single values overwrite the file's, while
    // its repeatable values add to the file's.
    if (const QString error = given.apply(o, true); !error.isEmpty())
        return usageError(error);
    // These cross checks run on the merged options, so --port in the file and --meter on the
    // command line still clash.
    if (o.format == LogFormat::JsonLines && o.encoding != LogEncoding::Utf8)
        return usageError(QStringLiteral("JSON Lines wird immer in UTF-8 geschrieben."));
    if (o.format == LogFormat::Influx && o.encoding != LogEncoding::Utf8)
        return usageError(QStringLiteral("Line Protocol wird immer in UTF-8 geschrieben."));
    if (!o.meters.isEmpty() && !o.port.isEmpty())
        return usageError(QStringLiteral("--port und --meter schließen einander aus: Mit "
                                         "--meter hat jedes Messgerät seinen Anschluss."));
    if (const QString twice = duplicateAlarmName(o.alarms); !twice.isEmpty())
        return usageError(twice);
    if (const QString unknown = unknownMeter(o); !unknown.isEmpty())
        return usageError(unknown);
    // --on-alarm and --pre only make sense together with another option, and these two checks
    // enforce that.
    if (!o.onAlarm.isEmpty() && o.alarms.isEmpty())
        return usageError(QStringLiteral("--on-alarm braucht mindestens einen --alarm."));
    if (o.gate.pre > 0 && !o.gate.start)
        return usageError(QStringLiteral("--pre braucht --start-when: Es sind die Messwerte "
                                         "vor dem Start."));
    return out;
}

namespace {

constexpr int kWidth = 80;
constexpr int kTextColumn = 24;

// Words wrapped at the terminal's 80 columns: the first line starts with head, the
// following ones with indent spaces.
QString wrapped(const QString &head, int indent, const QString &text)
{
    // used counts the words on the current line. A word that is too long still goes onto an empty
    // line, so no line is ever blank, and the result always ends with a newline.
    QString out;
    QString line = head;
    int used = 0;
    for (const QString &word : text.split(u' ')) {
        // A word goes to a new line when the line, a blank and the word together would pass column
        // 80.
        if (used > 0 && line.size() + 1 + word.size() > kWidth) {
            out += line + u'\n';
            line = QString(indent, u' ');
            used = 0;
        }
        line += (used > 0 ? QStringLiteral(" ") : QString()) + word;
        ++used;
    }
    return out + line + u'\n';
}

// An option's lines in --help: its name and value at the left, its text wrapped beside it.
// A name too long for its column stands on a line of its own.
QString helpLines(const QString &synopsis, const QString &text)
{
    const QString name = QStringLiteral("  ") + synopsis;
    // "  --count N" is 11 characters, and 11 + 2 ≤ 24, so it is padded to 24 and the text starts
    // beside it. The long --alarm synopsis does not fit, so its text starts on the next line at
    // column 24.
    if (name.size() + 2 <= kTextColumn)
        return wrapped(name.leftJustified(kTextColumn), kTextColumn, text);
    return name + u'\n' + wrapped(QString(kTextColumn, u' '), kTextColumn, text);
}

struct OptionHelp {
    const char *synopsis;
    const char *text;
};

// This help is written by hand, apart from kRules. logHelpText builds the MQTT section from
// mqttOptionRules instead.
constexpr OptionHelp kOptionHelp[] = {
    {"--port GERÄT",
        "dieses serielle Gerät öffnen (COM1 bis COM16 sind /dev/ttyUSB0 bis /dev/ttyUSB15, ein "
        "Name mit \"/\" ist ein Pfad, jeder andere ein Gerät unter /dev); ohne --port wird die "
        "USB-Brücke des Messgeräts gesucht"},
    {"--meter NAME=GERÄT",
        "ein Messgerät von mehreren, jedes mit eigenem Namen aus Buchstaben, Ziffern, - und _ "
        "(mehrfach); jede Zeile beginnt dann mit dem Namen"},
    {"--format FORMAT", "csv (Vorgabe), tsv, jsonl oder influx"},
    {"--output DATEI",
        "an DATEI anhängen statt auf die Standardausgabe schreiben; die Datei wird mindestens "
        "einmal je Sekunde auf die Platte geschrieben; mit strftime-Feldern (%Y-%m-%d) beginnt "
        "eine neue Datei, sobald sich der Name ändert"},
    {"--encoding KODIERUNG", "utf-8 (Vorgabe) oder cp1252 (nur csv und tsv)"},
    {"--crlf", "Zeilen mit CR LF beenden (csv tut das immer)"},
    {"--count N", "nach N Zeilen aufhören"},
    {"--duration SEKUNDEN", "nach so vielen Sekunden aufhören (höchstens 31622400, 366 Tage)"},
    {"--every SEKUNDEN",
        "eine Zeile je Zeitraum statt je Messwert (höchstens 31622400): der letzte Messwert des "
        "Zeitraums, in csv und jsonl mit count, min, max und mean über die Messwerte gleicher "
        "Funktion und gleichen Bereichs"},
    {"--quiet", "keine Hinweise auf der Standardfehlerausgabe (Alarme schon)"},
    {"--config DATEI", "weitere Optionen aus DATEI, eine \"--option wert\" je Zeile"},
    {"--alarm 'NAME: BEDINGUNG [for DAUER] [hysteresis BETRAG] [on GERÄT]'",
        "ein Alarm (mehrfach); BEDINGUNG ist above X, below X, outside X..Y, inside X..Y (X und "
        "Y mit Einheit: 5V, 250mA, 4.7kOhm), overload oder silent DAUER (DAUER: 500ms, 2s, "
        "1min). Er wird auf der Standardfehlerausgabe gemeldet, mit --mqtt gesendet und in csv "
        "und jsonl in der Spalte alarm vermerkt (NAME+ ausgelöst, NAME- aufgehoben)"},
    {"--on-alarm PROGRAMM",
        "PROGRAMM ohne Shell starten, wenn ein Alarm ausgelöst oder aufgehoben wird; die "
        "Angaben stehen in KALVENDO_ALARM, KALVENDO_STATE, KALVENDO_METER, KALVENDO_VALUE, "
        "KALVENDO_UNIT und KALVENDO_TIME"},
    {"--start-when BEDINGUNG", "erst schreiben, wenn BEDINGUNG eintritt (wie bei --alarm)"},
    {"--stop-when BEDINGUNG",
        "mit dem Messwert aufhören zu schreiben, für den BEDINGUNG eintritt; danach wartet "
        "kalvendo-log wieder auf --start-when"},
    {"--pre N", "die letzten N Messwerte vor dem Start mitschreiben"},
    {"-h, --help", "diese Hilfe zeigen"},
    {"--version", "die Version zeigen"},
};

// A wrapped paragraph with no head and no indent.
QString paragraph(const QString &text)
{
    return wrapped(QString(), 0, text);
}

} // namespace

// The help is built in this order: usage line, description, options, the MQTT options, formats,
// signals and exit statuses.
QString logHelpText()
{
    QString options;
    for (const OptionHelp &option : kOptionHelp)
        options += helpLines(QString::fromUtf8(option.synopsis), QString::fromUtf8(option.text));
    QString mqtt;
    for (const MqttOptionRule &rule : mqttOptionRules()) {
        // The value name is upper-cased for the synopsis: "präfix" becomes "PRÄFIX", as in that
        // rule's help text. Switches show only their name.
        const QString synopsis = QStringLiteral("--") + QLatin1String(rule.name)
            + (rule.valueName ? u' ' + QString::fromUtf8(rule.valueName).toUpper() : QString());
        mqtt += helpLines(synopsis, QString::fromUtf8(rule.help));
    }
    return QStringLiteral("Aufruf: kalvendo-log [OPTIONEN]\n\n")
        + paragraph(QStringLiteral(
            "Schreibt jeden Messwert des Handmultimeters als eine Zeile, sobald er ankommt, auf "
            "die Standardausgabe oder ans Ende einer Datei, und sendet ihn auf Wunsch an einen "
            "MQTT-Broker. Ohne Bildschirm."))
        + QStringLiteral("\nOptionen:\n") + options + QStringLiteral("\nMQTT:\n") + mqtt
        + QStringLiteral(
            "\n"
            "Formate:\n"
            "  csv     nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax\n"
            "  jsonl   ein JSON-Objekt je Zeile mit denselben Schlüsseln\n"
            "  tsv     die Spalten des Exports: NO., Funk, Daten, Gerät, Zeit\n"
            "  influx  InfluxDB Line Protocol: kalvendo,meter=…,function=…,unit=… value=…\n"
            "\n")
        + paragraph(QStringLiteral(
            "SIGINT, SIGTERM und SIGHUP beenden die laufende Zeile, schließen den Anschluss und "
            "die Datei und enden mit Status 0, auch wenn die Ausgabe keine Zeilen mehr annimmt; "
            "was nicht mehr geschrieben wurde, steht auf der Standardfehlerausgabe. Zieht man "
            "das USB-Kabel, wartet kalvendo-log auf dasselbe Gerät und zählt weiter."))
        + u'\n'
        + paragraph(QStringLiteral(
            "Exit-Status: 0 nach --count, --duration oder einem Signal; 1 wenn keine Brücke "
            "gefunden wird, das Gerät nicht geöffnet werden kann, die Verbindung zum letzten "
            "Gerät abreißt, das zurückkommen kann, Schreiben misslingt oder der Broker die "
            "Anmeldung ablehnt; 2 bei falschem Aufruf."))
        + QStringLiteral("\nMehr in man kalvendo-log.\n");
}
