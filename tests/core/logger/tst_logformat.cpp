// SPDX-License-Identifier: GPL-3.0-or-later
#include "testframes.h"

#include "core/logger/intervalstats.h"
#include "core/logger/logformat.h"
#include "core/logger/logoptions.h"
#include "core/logger/periodfile.h"
#include "core/time/localeforms.h"

#include <QMap>
#include <QTest>

namespace {

// Arrival time given to every reading. The text forms show it to the second with the zone offset,
// while the line protocol timestamp is its milliseconds since the epoch times 1000000, so the 600
// ms stay in it.
const QDateTime kArrival(QDate(2012, 5, 14), QTime(7, 3, 31, 600));

// Decodes the frame bytes and wraps the result as logged reading number nr at kArrival.
LoggedReading logged(qint64 nr, const MeterFrame &f)
{
    return loggedReading(nr, kArrival, decodeFrame(f));
}

} // namespace

// Each case renders readings, headers or options and compares them with fixed text, so a change to
// any output format shows up here as a string difference.
class TestLogFormat : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void headersAndLineEnds();
    void quoting_data();
    void quoting();
    void intervalSummary();
    void commandLine_data();
    void commandLine();
    void helpText();
    void meterColumns();
    void alarmColumn();
    void lineProtocol_data();
    void lineProtocol();
    void publishedReading();
    void periodFiles_data();
    void periodFiles();

private:
    // German forms: the TSV rows below expect the day-first date as this locale writes it.
    const LocaleForms m_forms{QLocale(QLocale::German, QLocale::Germany)};
};

// Runs with TZ=Europe/Berlin: May 2012 is summer time, +02:00.
void TestLogFormat::lines_data()
{
    // Each row is one frame logged as number 7, with the expected CSV, JSON Lines and TSV line.
    // TSV carries only number, function, value text, unit, and date and time.
    QTest::addColumn<MeterFrame>("bytes");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("tsv");

    // Seconds only: kArrival's 600 ms are not written in these forms.
    const QString t = QStringLiteral("2012-05-14T07:03:31+02:00");
    // Flag fields for a reading that is not overloaded, ranges automatically and has no hold, REL
    // or min/max mode.
    const QString rest
        = QStringLiteral(R"("overload":false,"auto":true,"hold":false,"rel":false,"minmax":"")");
    QTest::newRow("plain DC volts")
        << frameOf({1, 2, 0, 1, 2, 3, 4, 5})
        << "7," + t + ",DC Spannung,12.345,V,12.345,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"12.345","unit":"V","value":12.345,)"
            + rest + "}"
        << "7\tDC Spannung\t12.345\tV\t14.05.2012\\07:03:31";
    // The value text keeps the meter's sign and leading zeros, while the numeric column is read
    // from that text, so -012.34 becomes -12.34.
    QTest::newRow("negative, leading zeros")
        << frameOf({2, 2, 0x20, 0, 1, 2, 3, 4})
        << "7," + t + ",DC Spannung,-012.34,V,-12.34,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"-012.34","unit":"V","value":-12.34,)"
            + rest + "}"
        << "7\tDC Spannung\t-012.34\tV\t14.05.2012\\07:03:31";
    // 3 * 0.1 is 0.30000000000000004 in floating point; the value comes from the text.
    QTest::newRow("tenths, no binary rounding")
        << frameOf({3, 2, 0, 0, 0, 0, 0, 3})
        << "7," + t + ",DC Spannung,0000.3,V,0.3,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"0000.3","unit":"V","value":0.3,)" + rest
            + "}"
        << "7\tDC Spannung\t0000.3\tV\t14.05.2012\\07:03:31";
    // A signed zero text still gives the numeric value 0, not -0.
    QTest::newRow("negative zero is zero")
        << frameOf({0, 2, 0x20, 0, 0, 0, 0, 0})
        << "7," + t + ",DC Spannung,-0.0000,V,0,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"-0.0000","unit":"V","value":0,)" + rest
            + "}"
        << "7\tDC Spannung\t-0.0000\tV\t14.05.2012\\07:03:31";
    // On overload the numeric column is empty in CSV and null in JSON, while the flag columns show
    // the other states.
    QTest::newRow("overload, HOLD, manual, REL, MAX-MIN")
        << frameOf({2, 0x6A, 0x17, 0, 1, 5, 0, 0})
        << "7," + t + ",Widerstand,.OL,kOhm,,true,false,true,true,MAX-MIN"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"Widerstand","value_text":".OL","unit":"kOhm","value":null,"overload":true,"auto":false,"hold":true,"rel":true,"minmax":"MAX-MIN"})"
        << "7\tWiderstand\t.OL\tkOhm\t14.05.2012\\07:03:31";
    // Without a decimal point the text is read as a whole number, 01234 giving 1234.
    QTest::newRow("no decimals, MAX")
        << frameOf({5, 12, 0x01, 0, 1, 2, 3, 4})
        << "7," + t + ",Kapazitaet,01234,uF,1234,false,true,false,false,MAX"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"Kapazitaet","value_text":"01234","unit":"uF","value":1234,"overload":false,"auto":true,"hold":false,"rel":false,"minmax":"MAX"})"
        << "7\tKapazitaet\t01234\tuF\t14.05.2012\\07:03:31";
    // A function without this range: the log names no measurement, but keeps the digits.
    QTest::newRow("unknown range, MIN") << frameOf({2, 7, 0x22, 0, 0, 1, 2, 3})
                                        << "7," + t + ",,-00123,,-123,false,true,false,false,MIN"
                                        << R"({"nr":7,"time":")" + t
            + R"(","function":"","value_text":"-00123","unit":"","value":-123,"overload":false,"auto":true,"hold":false,"rel":false,"minmax":"MIN"})"
                                        << "7\t\t-00123\t\t14.05.2012\\07:03:31";
}

// The same reading must come out right in all three formats, so one row covers all three writers.
void TestLogFormat::lines()
{
    QFETCH(MeterFrame, bytes);
    QFETCH(QString, csv);
    QFETCH(QString, json);
    QFETCH(QString, tsv);
    const LoggedReading r = logged(7, bytes);
    QCOMPARE(readingLine(LogFormat::Csv, r, m_forms), csv);
    QCOMPARE(readingLine(LogFormat::JsonLines, r, m_forms), json);
    QCOMPARE(readingLine(LogFormat::Tsv, r, m_forms), tsv);
}

// encodeLine takes the line, its format, a code page and whether to end with CR LF. Here the TSV
// header in cp1252 is compared as hex bytes.
void TestLogFormat::headersAndLineEnds()
{
    // The export's header, byte for byte, in its code page with CR LF.
    QCOMPARE(
        encodeLine(headerLine(LogFormat::Tsv, false), LogFormat::Tsv, LogEncoding::Cp1252, true)
            .toHex(' '),
        QByteArray("4e 4f 2e 09 46 75 6e 6b 09 44 61 74 65 6e 09 47 65 72 e4 74 09 5a 65 69 74 "
                   "0d 0a"));
    QCOMPARE(encodeLine(headerLine(LogFormat::Tsv, true), LogFormat::Tsv, LogEncoding::Utf8, false),
        QByteArray("NO.\tFunk\tDaten\tGer\xc3\xa4t\tZeit\n"));
    // For CSV, headerLine's second argument adds count, min, max and mean. The line ends in CR LF
    // although the last argument is false, while TSV and JSON Lines end with LF here.
    QCOMPARE(encodeLine(headerLine(LogFormat::Csv, true), LogFormat::Csv, LogEncoding::Utf8, false),
        QByteArray("nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax,count,min,"
                   "max,mean\r\n"));
    // JSON Lines has no header line at all.
    QVERIFY(headerLine(LogFormat::JsonLines, false).isEmpty());
    QCOMPARE(encodeLine(QStringLiteral("{}"), LogFormat::JsonLines, LogEncoding::Utf8, false),
        QByteArray("{}\n"));
}

void TestLogFormat::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    QTest::newRow("plain") << "DC Spannung"
                           << "DC Spannung"
                           << "\"DC Spannung\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\""
                           << "\"a,b\"";
    QTest::newRow("quote") << "5\""
                           << "\"5\"\"\""
                           << "\"5\\\"\"";
    QTest::newRow("line break") << "a\r\nb"
                                << "\"a\r\nb\""
                                << "\"a\\r\\nb\"";
    // A backslash or a control character alone does not make CSV quote the field.
    QTest::newRow("backslash, control")
        << QStringLiteral("a\\\x01") << QStringLiteral("a\\\x01") << "\"a\\\\\\u0001\"";
}

void TestLogFormat::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, csv);
    QFETCH(QString, json);
    QCOMPARE(csvField(text), csv);
    QCOMPARE(jsonString(text), json);
}

// As the checks below expect, the summary covers the readings of the same kind as the last one
// added. It counts overloads but leaves them out of min, max and mean, and gives its numbers as
// text.
void TestLogFormat::intervalSummary()
{
    IntervalStats stats;
    QVERIFY(stats.isEmpty());
    // 50.000V: 1.000, an overload, 3.000, then 500.00mV, then 50.000V again with 2.000.
    stats.add(logged(1, frameOf({1, 2, 0, 0, 1, 0, 0, 0})));
    stats.add(logged(2, frameOf({1, 0x22, 0, 0, 9, 9, 9, 9})));
    stats.add(logged(3, frameOf({1, 2, 0, 0, 3, 0, 0, 0})));
    stats.add(logged(4, frameOf({1, 4, 0, 0, 0, 0, 0, 7})));
    // Reading 4 differs from the ones before it, so the summary holds just that reading.
    IntervalSummary s = stats.summary();
    QCOMPARE(s.count, 1); // the last is of another function
    QCOMPARE(s.min, QStringLiteral("0.07"));
    QCOMPARE(s.mean, QStringLiteral("0.07"));
    // Reading 5 matches readings 1 to 3 again, so they come back: count 4 with values 1, 3 and -2,
    // giving min -2, max 3 and mean (1 + 3 - 2) / 3.
    stats.add(logged(5, frameOf({1, 2, 0x20, 0, 2, 0, 0, 0})));
    QCOMPARE(stats.last().nr, 5);
    s = stats.summary();
    QCOMPARE(s.count, 4); // the overload counts, but has no value
    QCOMPARE(s.min, QStringLiteral("-2"));
    QCOMPARE(s.max, QStringLiteral("3"));
    QCOMPARE(s.mean, QStringLiteral("0.6666666666666666"));
    // Taking the section from field 11 skips the eleven base columns, nr to minmax, and leaves the
    // appended count, min, max and mean.
    QCOMPARE(readingLine(LogFormat::Csv, stats.last(), LocaleForms(), &s).section(u',', 11),
        QStringLiteral("4,-2,3,0.6666666666666666"));

    // Tenths summed as counts: three times 0.1 is 0.1 on average, not 0.10000000000000002.
    stats.clear();
    QVERIFY(stats.isEmpty());
    // Each 0.1 is summed as one tenth, so the mean is 3 / 3 tenths and prints as 0.1.
    for (int i = 0; i < 3; ++i)
        stats.add(logged(i, frameOf({3, 2, 0, 0, 0, 0, 0, 1})));
    QCOMPARE(stats.summary().mean, QStringLiteral("0.1"));

    // Only overloads: no extremes, and null in JSON.
    stats.clear();
    // An overload alone counts 1 but yields empty min, max and mean, which JSON writes as null.
    stats.add(logged(9, frameOf({1, 0x22, 0, 0, 0, 0, 0, 0})));
    s = stats.summary();
    QCOMPARE(s.count, 1);
    QVERIFY(s.min.isEmpty() && s.max.isEmpty() && s.mean.isEmpty());
    QVERIFY(readingLine(LogFormat::JsonLines, stats.last(), LocaleForms(), &s)
                .endsWith(QStringLiteral(R"("count":1,"min":null,"max":null,"mean":null})")));
}

// For Run, commandLine rebuilds the summary from the parsed options: port, format, encoding, line
// end, count, and duration and interval in ms, then quiet, output file, meters and broker. For a
// usage error the summary is a piece of the German message, and Help and Version need none.
void TestLogFormat::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("summary"); // of the options, or a word of the error

    using A = LogCommandLine::Action;
    QTest::newRow("defaults") << QStringList{} << int(A::Run) << "port= csv utf8 lf 0 0 0";
    // Duration and interval are given in seconds with a decimal point and stored in milliseconds:
    // 1.5 gives 1500 and 0.25 gives 250.
    QTest::newRow("everything") << QStringList{"--port", "COM3", "--format", "tsv", "--output",
        "f.xls", "--encoding", "cp1252", "--crlf", "--count", "12", "--duration", "1.5", "--every",
        "0.25", "--quiet"} << int(A::Run)
                                << "port=COM3 tsv cp1252 crlf 12 1500 250 quiet f.xls";
    // The option=value form works the same as the two-word form.
    QTest::newRow("with =") << QStringList{"--format=jsonl", "--port=/dev/pts/3"} << int(A::Run)
                            << "port=/dev/pts/3 jsonl utf8 lf 0 0 0";
    // --help wins even over a later invalid format value.
    QTest::newRow("help") << QStringList{"--help", "--format", "xml"} << int(A::Help) << "";
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << "";
    QTest::newRow("unknown option") << QStringList{"--colour"} << int(A::UsageError) << "colour";
    QTest::newRow("unknown format")
        << QStringList{"--format", "xml"} << int(A::UsageError) << "xml";
    QTest::newRow("unknown encoding")
        << QStringList{"--encoding", "latin1"} << int(A::UsageError) << "latin1";
    // JSON Lines, like the line protocol further down, is accepted only in UTF-8.
    QTest::newRow("JSON in cp1252") << QStringList{"--format", "jsonl", "--encoding", "cp1252"}
                                    << int(A::UsageError) << "UTF-8";
    // The count must be a positive whole number and the duration must not be negative. A decimal
    // comma is rejected.
    QTest::newRow("count 0") << QStringList{"--count", "0"} << int(A::UsageError) << "--count";
    QTest::newRow("count words") << QStringList{"--count", "ten"} << int(A::UsageError)
                                 << "--count";
    QTest::newRow("negative duration")
        << QStringList{"--duration", "-1"} << int(A::UsageError) << "--duration";
    QTest::newRow("every with comma")
        << QStringList{"--every", "0,5"} << int(A::UsageError) << "--every";
    QTest::newRow("missing value") << QStringList{"--port"} << int(A::UsageError) << "port";
    QTest::newRow("stray argument") << QStringList{"COM3"} << int(A::UsageError) << "COM3";
    // Giving an option twice is an error rather than letting the last one win.
    QTest::newRow("twice") << QStringList{"--format", "csv", "--format", "tsv"}
                           << int(A::UsageError) << "mehrfach";
    // Meters keep their order. The broker is shown as scheme, host, port and topic prefix.
    QTest::newRow("three meters, a broker")
        << QStringList{"--meter", "volt=/dev/ttyUSB0", "--meter", "amp-1=COM2", "--meter",
               "r_3=ttyACM0", "--format", "influx", "--mqtt", "mqtts://lab.example:8884",
               "--mqtt-topic", "bench/7"}
        << int(A::Run)
        << "port= influx utf8 lf 0 0 0 meter volt=/dev/ttyUSB0 meter amp-1=COM2 meter "
           "r_3=ttyACM0 mqtts://lab.example:8884/bench/7";
    // A URL without a port gets 1883, and without --mqtt-topic the default topic prefix is used.
    QTest::newRow("a broker's default port")
        << QStringList{"--mqtt", "mqtt://127.0.0.1"} << int(A::Run)
        << "port= csv utf8 lf 0 0 0 mqtt://127.0.0.1:1883/kalvendo";
    // A meter name may not hold a slash, needs =PORT and must be unique, and --meter excludes
    // --port. The broker URL needs a host and an mqtt or mqtts scheme.
    QTest::newRow("a meter name with a slash")
        << QStringList{"--meter", "a/b=/dev/ttyUSB0"} << int(A::UsageError) << "a/b";
    QTest::newRow("a meter without its port")
        << QStringList{"--meter", "volt"} << int(A::UsageError) << "NAME=GERÄT";
    QTest::newRow("a meter named twice")
        << QStringList{"--meter", "v=COM1", "--meter", "v=COM2"} << int(A::UsageError) << "zweimal";
    QTest::newRow("--port and --meter") << QStringList{"--port", "COM1", "--meter", "v=COM2"}
                                        << int(A::UsageError) << "schließen einander aus";
    QTest::newRow("a URL without host")
        << QStringList{"--mqtt", "mqtt://"} << int(A::UsageError) << "Rechner";
    QTest::newRow("a URL of another kind")
        << QStringList{"--mqtt", "http://broker"} << int(A::UsageError) << "mqtt://rechner";
    QTest::newRow("line protocol in cp1252") << QStringList{"--format", "influx", "--encoding",
        "cp1252"} << int(A::UsageError) << "UTF-8";
}

void TestLogFormat::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, summary);
    // The program name goes first, as in a real argument list.
    const LogCommandLine c = parseLogCommandLine(QStringList{"kalvendo-log"} + arguments);
    QCOMPARE(int(c.action), action);
    if (c.action == LogCommandLine::Action::UsageError) {
        // Only a substring of the message is checked, so the rest of its wording can change.
        QVERIFY2(c.error.contains(summary), qPrintable(c.error));
        return;
    }
    if (c.action != LogCommandLine::Action::Run)
        return;
    const LogOptions &o = c.options;
    // Indexed by int(o.format), so this list must keep LogFormat's order: csv, tsv, jsonl, influx.
    const char *formats[] = {"csv", "tsv", "jsonl", "influx"};
    QString got = QStringLiteral("port=%1 %2 %3 %4 %5 %6 %7")
                      .arg(o.port, QLatin1String(formats[int(o.format)]),
                          o.encoding == LogEncoding::Utf8 ? QStringLiteral("utf8")
                                                          : QStringLiteral("cp1252"),
                          o.crlf ? QStringLiteral("crlf") : QStringLiteral("lf"))
                      .arg(o.count)
                      .arg(o.durationMs)
                      .arg(o.everyMs);
    // Optional parts are appended only when set, so the defaults row ends after the interval.
    if (o.quiet)
        got += QStringLiteral(" quiet");
    if (!o.output.isEmpty())
        got += u' ' + o.output;
    for (const MeterPort &m : o.meters)
        got += QStringLiteral(" meter %1=%2").arg(m.name, m.port);
    if (o.mqtt.enabled())
        got += QStringLiteral(" %1://%2:%3/%4")
                   .arg(o.mqtt.tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), o.mqtt.host)
                   .arg(o.mqtt.port)
                   .arg(o.mqtt.topicPrefix);
    QCOMPARE(got, summary);
}

// Every help line fits in 80 columns. An option name too long for its column stands on its own
// line, and its text starts on the next line after 24 spaces.
void TestLogFormat::helpText()
{
    const QStringList lines = logHelpText().split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    // A name too long for its column stands alone; its text uses the whole width below it.
    const qsizetype at = lines.indexOf(QStringLiteral("  --mqtt-password-file DATEI"));
    QVERIFY(at >= 0 && at + 1 < lines.size());
    QCOMPARE(lines[at + 1],
        QString(24, u' ') + QStringLiteral("das Passwort steht in der ersten Zeile von DATEI"));
}

// A reading with a meter name leads with it in every format, and headerLine's third argument adds
// the meter column. The line protocol has no header.
void TestLogFormat::meterColumns()
{
    LoggedReading r = logged(3, frameOf({1, 2, 0, 1, 2, 3, 4, 5}));
    r.meter = QStringLiteral("volt");
    QVERIFY(readingLine(LogFormat::Csv, r, m_forms).startsWith(QStringLiteral("volt,3,")));
    QVERIFY(readingLine(LogFormat::JsonLines, r, m_forms)
                .startsWith(QStringLiteral(R"({"meter":"volt","nr":3,)")));
    QVERIFY(readingLine(LogFormat::Tsv, r, m_forms).startsWith(QStringLiteral("volt\t3\t")));
    QCOMPARE(headerLine(LogFormat::Csv, false, true),
        QStringLiteral(
            "meter,nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax"));
    QCOMPARE(headerLine(LogFormat::Tsv, false, true),
        QStringLiteral("meter\tNO.\tFunk\tDaten\tGerät\tZeit"));
    QVERIFY(headerLine(LogFormat::Influx, true, true).isEmpty());
}

// With alarms watched, csv and JSON Lines end with the marks; an alarm's published change.
void TestLogFormat::alarmColumn()
{
    LoggedReading r = logged(3, frameOf({1, 2, 0, 1, 2, 3, 4, 5}));
    r.alarm = QStringLiteral("hoch+ tief-");
    // The alarm marks come last, after the rel field and the empty minmax field. headerLine's
    // fourth argument adds the alarm column after the summary columns.
    QVERIFY(
        readingLine(LogFormat::Csv, r, m_forms).endsWith(QStringLiteral(",false,,hoch+ tief-")));
    QVERIFY(readingLine(LogFormat::JsonLines, r, m_forms)
                .endsWith(QStringLiteral(R"("minmax":"","alarm":"hoch+ tief-"})")));
    QCOMPARE(headerLine(LogFormat::Csv, true, true, true),
        QStringLiteral("meter,nr,time,function,value_text,unit,value,overload,auto,hold,rel,"
                       "minmax,count,min,max,mean,alarm"));
    r.alarm = QString();
    // Without an alarm the column stays, empty.
    QVERIFY(readingLine(LogFormat::Csv, r, m_forms).endsWith(QStringLiteral(",false,,")));

    const QDateTime at(QDate(2012, 5, 14), QTime(7, 3, 31));
    // alarmMessage writes the state, the value parsed from its text (-011.790 gives -11.79), the
    // unit, the time with its offset, and the condition.
    AlarmEvent event{QStringLiteral("akku"), QStringLiteral("volt"), AlarmChange::Raised,
        QStringLiteral("-011.790"), QStringLiteral("V"), 0, QStringLiteral("below -11.8V")};
    QCOMPARE(alarmMessage(event, at),
        QStringLiteral(R"({"state":"raised","value":-11.79,"unit":"V",)"
                       R"("time":"2012-05-14T07:03:31+02:00","condition":"below -11.8V"})"));
    event.change = AlarmChange::Cleared;
    event.valueText = QStringLiteral(".OL");
    // An overload text gives a null value.
    QVERIFY(
        alarmMessage(event, at).startsWith(QStringLiteral(R"({"state":"cleared","value":null,)")));
}

namespace {

// InfluxDB line protocol read back by its own rules: measurement[,tag=value...] field=value
// [,field=value...] timestamp, where "\\" escapes the next character in names and tag values,
// and a string field is in double quotes with \" and \\ escaped.
struct Point {
    // Unescaped measurement name.
    QString measurement;
    // Tag keys and values, unescaped. QMap keeps them sorted by key.
    QMap<QString, QString> tags;
    QMap<QString, QString> fields; // strings unquoted and unescaped
    // Kept exactly as written.
    QString timestamp;
};

// Splits at unescaped separators, outside quotes.
QStringList splitUnescaped(const QString &text, QChar separator)
{
    QStringList parts{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash is copied together with the next character, so an escaped separator stays in
        // its part and unescaped can remove the escape later. A backslash at the very end is
        // copied as plain text.
        if (c == u'\\' && i + 1 < text.size()) {
            parts.last() += c;
            parts.last() += text[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            parts.last() += c;
        } else if (c == separator && !quoted) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

// Drops each backslash that has a following character and keeps that character, so a\,b gives a,b.
// A last lone backslash stays.
QString unescaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i)
        out += text[i] == u'\\' && i + 1 < text.size() ? text[++i] : text[i];
    return out;
}

// A point has three space-separated sections. Any other count gives an empty Point, which the
// later comparisons then fail on.
Point parsePoint(const QString &line)
{
    const QStringList sections = splitUnescaped(line, u' ');
    Point p;
    if (sections.size() != 3)
        return p;
    const QStringList series = splitUnescaped(sections[0], u',');
    p.measurement = unescaped(series[0]);
    for (qsizetype i = 1; i < series.size(); ++i) {
        const QStringList pair = splitUnescaped(series[i], u'=');
        // pair.value gives an empty string for a missing index, so a tag without = gets an empty
        // value.
        p.tags[unescaped(pair.value(0))] = unescaped(pair.value(1));
    }
    for (const QString &field : splitUnescaped(sections[1], u',')) {
        const QStringList pair = splitUnescaped(field, u'=');
        QString value = pair.value(1);
        // Only quoted string fields lose their quotes and escapes. Other fields keep their raw
        // form, such as 7i.
        if (value.startsWith(u'"') && value.endsWith(u'"'))
            value = unescaped(value.mid(1, value.size() - 2));
        p.fields[unescaped(pair.value(0))] = value;
    }
    p.timestamp = sections[2];
    return p;
}

} // namespace

// Tags and fields are listed as key=value sorted by key, since parsePoint stores them in a QMap.
// An empty meter is tagged as meter and the number is an integer field (7i). An overload has no
// value field, and an unknown function and unit get no tags.
void TestLogFormat::lineProtocol_data()
{
    QTest::addColumn<MeterFrame>("bytes");
    QTest::addColumn<QString>("meter");
    QTest::addColumn<QString>("tags"); // key=value, sorted
    QTest::addColumn<QString>("fields");
    QTest::newRow("a function name with a space")
        << frameOf({1, 2, 0, 1, 2, 3, 4, 5}) << QString()
        << "function=DC Spannung meter=meter unit=V"
        << "auto=true hold=false nr=7i overload=false rel=false value=12.345 value_text=12.345";
    QTest::newRow("a sign, a meter with a dash")
        << frameOf({2, 2, 0x20, 0, 1, 2, 3, 4}) << "amp-1"
        << "function=DC Spannung meter=amp-1 unit=V"
        << "auto=true hold=false nr=7i overload=false rel=false value=-12.34 value_text=-012.34";
    QTest::newRow("overload: no value")
        << frameOf({2, 0x6A, 0x17, 0, 1, 5, 0, 0}) << QString()
        << "function=Widerstand meter=meter unit=kOhm"
        << "auto=false hold=true nr=7i overload=true rel=true value_text=.OL";
    QTest::newRow("an unknown code: no empty tags")
        << frameOf({2, 7, 0x22, 0, 0, 1, 2, 3}) << QString() << "meter=meter"
        << "auto=true hold=false nr=7i overload=false rel=false value=-123 value_text=-00123";
}

void TestLogFormat::lineProtocol()
{
    QFETCH(MeterFrame, bytes);
    QFETCH(QString, meter);
    QFETCH(QString, tags);
    QFETCH(QString, fields);
    LoggedReading r = logged(7, bytes);
    r.meter = meter;
    const QString line = readingLine(LogFormat::Influx, r, m_forms);
    // An empty tag value would show as = followed directly by a comma or a space.
    QVERIFY2(!line.contains(QStringLiteral("=,")) && !line.contains(QStringLiteral("= ")),
        qPrintable(line)); // no empty tag value
    const Point p = parsePoint(line);
    QCOMPARE(p.measurement, QStringLiteral("kalvendo"));
    QStringList gotTags;
    for (auto it = p.tags.cbegin(); it != p.tags.cend(); ++it)
        gotTags << it.key() + u'=' + it.value();
    QCOMPARE(gotTags.join(u' '), tags);
    QStringList gotFields;
    for (auto it = p.fields.cbegin(); it != p.fields.cend(); ++it)
        gotFields << it.key() + u'=' + it.value();
    QCOMPARE(gotFields.join(u' '), fields);
    // Nanoseconds: kArrival's milliseconds times 1000000.
    QCOMPARE(p.timestamp, QString::number(kArrival.toMSecsSinceEpoch() * 1000000));
    // Escaping in a name, as the protocol wants it.
    QCOMPARE(influxName(QStringLiteral("a b,c=d")), QStringLiteral("a\\ b\\,c\\=d"));
    // String fields are put in double quotes, with quote and backslash escaped by a backslash.
    QCOMPARE(influxString(QStringLiteral("say \"hi\" \\o/")),
        QStringLiteral("\"say \\\"hi\\\" \\\\o/\""));
}

// The published message is the JSON Lines object with a meter key first and a run key last.
void TestLogFormat::publishedReading()
{
    LoggedReading r = logged(7, frameOf({1, 2, 0, 1, 2, 3, 4, 5}));
    const QDateTime run(QDate(2012, 5, 14), QTime(6, 0));
    // mid(1).chopped(1) below drops this line's outer braces so that its fields can be spliced
    // between those keys.
    const QString json = readingLine(LogFormat::JsonLines, r, m_forms);
    // The JSON Lines object with the meter first and the run last.
    QCOMPARE(::publishedReading(r, run),
        QStringLiteral(R"({"meter":"meter",)") + json.mid(1).chopped(1)
            + QStringLiteral(R"(,"run":"2012-05-14T06:00:00+02:00"})"));
    // An empty meter name is published as meter, and a set name replaces it.
    r.meter = QStringLiteral("volt");
    QVERIFY(::publishedReading(r, run).startsWith(QStringLiteral(R"({"meter":"volt","nr":7,)")));
}

// Patterns use strftime fields filled from local time, so across a spring-forward gap the missing
// hour never appears in a name.
void TestLogFormat::periodFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("name");
    const QString hourly = QStringLiteral("bench-%Y-%m-%d-%H.csv");
    const QDateTime newYearsEve(QDate(2026, 12, 31), QTime(23, 59, 59));
    QTest::newRow("before midnight") << hourly << newYearsEve << "bench-2026-12-31-23.csv";
    QTest::newRow("after midnight")
        << hourly << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)) << "bench-2027-01-01-00.csv";
    // Berlin springs forward on 29 March 2026 at 02:00: the hour after 01 is 03.
    QTest::newRow("before summer time")
        << hourly << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59)) << "bench-2026-03-29-01.csv";
    // One second after 01:59:59 is 03:00:00 local time, so the name jumps from hour 01 to hour 03.
    QTest::newRow("summer time") << hourly
                                 << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59)).addSecs(1)
                                 << "bench-2026-03-29-03.csv";
    // A pattern without fields is returned unchanged. In the long row, an 80-character pattern
    // becomes a 400-character name.
    QTest::newRow("no fields") << "plain.csv" << newYearsEve << "plain.csv";
    // Five times as long as written: more than the room strftime is first given.
    QTest::newRow("a long name") << QString(QStringLiteral("%F")).repeated(40) << newYearsEve
                                 << QString(QStringLiteral("2026-12-31")).repeated(40);
}

void TestLogFormat::periodFiles()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, when);
    QFETCH(QString, name);
    QCOMPARE(periodFileName(pattern, when), name);
}

QTEST_GUILESS_MAIN(TestLogFormat)
#include "tst_logformat.moc"
