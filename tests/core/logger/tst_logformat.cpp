// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logger/intervalstats.h"
#include "core/logger/logformat.h"
#include "core/logger/logoptions.h"
#include "core/time/localeforms.h"

#include <QTest>

namespace {

MeterFrame frame(std::initializer_list<int> bytes)
{
    MeterFrame f{};
    int i = 0;
    for (const int b : bytes)
        f[std::size_t(i++)] = std::uint8_t(b);
    return f;
}

const QDateTime kArrival(QDate(2012, 5, 14), QTime(7, 3, 31, 600));

LoggedReading logged(qint64 nr, const MeterFrame &f)
{
    return loggedReading(nr, kArrival, decodeFrame(f));
}

} // namespace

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

private:
    const LocaleForms m_forms{QLocale(QLocale::German, QLocale::Germany)};
};

// Runs with TZ=Europe/Berlin: May 2012 is summer time, +02:00.
void TestLogFormat::lines_data()
{
    QTest::addColumn<MeterFrame>("bytes");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("tsv");

    const QString t = QStringLiteral("2012-05-14T07:03:31+02:00");
    const QString rest
        = QStringLiteral(R"("overload":false,"auto":true,"hold":false,"rel":false,"minmax":"")");
    QTest::newRow("plain DC volts")
        << frame({1, 2, 0, 1, 2, 3, 4, 5})
        << "7," + t + ",DC Spannung,12.345,V,12.345,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"12.345","unit":"V","value":12.345,)"
            + rest + "}"
        << "7\tDC Spannung\t12.345\tV\t14.05.2012\\07:03:31";
    QTest::newRow("negative, leading zeros")
        << frame({2, 2, 0x20, 0, 1, 2, 3, 4})
        << "7," + t + ",DC Spannung,-012.34,V,-12.34,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"-012.34","unit":"V","value":-12.34,)"
            + rest + "}"
        << "7\tDC Spannung\t-012.34\tV\t14.05.2012\\07:03:31";
    // 3 * 0.1 is 0.30000000000000004 in floating point; the value comes from the text.
    QTest::newRow("tenths, no binary rounding")
        << frame({3, 2, 0, 0, 0, 0, 0, 3})
        << "7," + t + ",DC Spannung,0000.3,V,0.3,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"0000.3","unit":"V","value":0.3,)" + rest
            + "}"
        << "7\tDC Spannung\t0000.3\tV\t14.05.2012\\07:03:31";
    QTest::newRow("negative zero is zero")
        << frame({0, 2, 0x20, 0, 0, 0, 0, 0})
        << "7," + t + ",DC Spannung,-0.0000,V,0,false,true,false,false,"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"DC Spannung","value_text":"-0.0000","unit":"V","value":0,)" + rest
            + "}"
        << "7\tDC Spannung\t-0.0000\tV\t14.05.2012\\07:03:31";
    QTest::newRow("overload, HOLD, manual, REL, MAX-MIN")
        << frame({2, 0x6A, 0x17, 0, 1, 5, 0, 0})
        << "7," + t + ",Widerstand,.OL,kOhm,,true,false,true,true,MAX-MIN"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"Widerstand","value_text":".OL","unit":"kOhm","value":null,"overload":true,"auto":false,"hold":true,"rel":true,"minmax":"MAX-MIN"})"
        << "7\tWiderstand\t.OL\tkOhm\t14.05.2012\\07:03:31";
    QTest::newRow("no decimals, MAX")
        << frame({5, 12, 0x01, 0, 1, 2, 3, 4})
        << "7," + t + ",Kapazitaet,01234,uF,1234,false,true,false,false,MAX"
        << R"({"nr":7,"time":")" + t
            + R"(","function":"Kapazitaet","value_text":"01234","unit":"uF","value":1234,"overload":false,"auto":true,"hold":false,"rel":false,"minmax":"MAX"})"
        << "7\tKapazitaet\t01234\tuF\t14.05.2012\\07:03:31";
    // A function without this range: the log names no measurement, but keeps the digits.
    QTest::newRow("unknown range, MIN") << frame({2, 7, 0x22, 0, 0, 1, 2, 3})
                                        << "7," + t + ",,-00123,,-123,false,true,false,false,MIN"
                                        << R"({"nr":7,"time":")" + t
            + R"(","function":"","value_text":"-00123","unit":"","value":-123,"overload":false,"auto":true,"hold":false,"rel":false,"minmax":"MIN"})"
                                        << "7\t\t-00123\t\t14.05.2012\\07:03:31";
}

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
    QCOMPARE(encodeLine(headerLine(LogFormat::Csv, true), LogFormat::Csv, LogEncoding::Utf8, false),
        QByteArray("nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax,count,min,"
                   "max,mean\r\n"));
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

void TestLogFormat::intervalSummary()
{
    IntervalStats stats;
    QVERIFY(stats.isEmpty());
    // 50.000V: 1.000, an overload, 3.000, then 500.00mV, then 50.000V again with 2.000.
    stats.add(logged(1, frame({1, 2, 0, 0, 1, 0, 0, 0})));
    stats.add(logged(2, frame({1, 0x22, 0, 0, 9, 9, 9, 9})));
    stats.add(logged(3, frame({1, 2, 0, 0, 3, 0, 0, 0})));
    stats.add(logged(4, frame({1, 4, 0, 0, 0, 0, 0, 7})));
    IntervalSummary s = stats.summary();
    QCOMPARE(s.count, 1); // the last is of another function
    QCOMPARE(s.min, QStringLiteral("0.07"));
    QCOMPARE(s.mean, QStringLiteral("0.07"));
    stats.add(logged(5, frame({1, 2, 0x20, 0, 2, 0, 0, 0})));
    QCOMPARE(stats.last().nr, 5);
    s = stats.summary();
    QCOMPARE(s.count, 4); // the overload counts, but has no value
    QCOMPARE(s.min, QStringLiteral("-2"));
    QCOMPARE(s.max, QStringLiteral("3"));
    QCOMPARE(s.mean, QStringLiteral("0.6666666666666666"));
    QCOMPARE(readingLine(LogFormat::Csv, stats.last(), LocaleForms(), &s).section(u',', 11),
        QStringLiteral("4,-2,3,0.6666666666666666"));

    // Tenths summed as counts: three times 0.1 is 0.1 on average, not 0.10000000000000002.
    stats.clear();
    QVERIFY(stats.isEmpty());
    for (int i = 0; i < 3; ++i)
        stats.add(logged(i, frame({3, 2, 0, 0, 0, 0, 0, 1})));
    QCOMPARE(stats.summary().mean, QStringLiteral("0.1"));

    // Only overloads: no extremes, and null in JSON.
    stats.clear();
    stats.add(logged(9, frame({1, 0x22, 0, 0, 0, 0, 0, 0})));
    s = stats.summary();
    QCOMPARE(s.count, 1);
    QVERIFY(s.min.isEmpty() && s.max.isEmpty() && s.mean.isEmpty());
    QVERIFY(readingLine(LogFormat::JsonLines, stats.last(), LocaleForms(), &s)
                .endsWith(QStringLiteral(R"("count":1,"min":null,"max":null,"mean":null})")));
}

void TestLogFormat::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("summary"); // of the options, or a word of the error

    using A = LogCommandLine::Action;
    QTest::newRow("defaults") << QStringList{} << int(A::Run) << "port= csv utf8 lf 0 0 0";
    QTest::newRow("everything") << QStringList{"--port", "COM3", "--format", "tsv", "--output",
        "f.xls", "--encoding", "cp1252", "--crlf", "--count", "12", "--duration", "1.5", "--every",
        "0.25", "--quiet"} << int(A::Run)
                                << "port=COM3 tsv cp1252 crlf 12 1500 250 quiet f.xls";
    QTest::newRow("with =") << QStringList{"--format=jsonl", "--port=/dev/pts/3"} << int(A::Run)
                            << "port=/dev/pts/3 jsonl utf8 lf 0 0 0";
    QTest::newRow("help") << QStringList{"--help", "--format", "xml"} << int(A::Help) << "";
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << "";
    QTest::newRow("unknown option") << QStringList{"--colour"} << int(A::UsageError) << "colour";
    QTest::newRow("unknown format")
        << QStringList{"--format", "xml"} << int(A::UsageError) << "xml";
    QTest::newRow("unknown encoding")
        << QStringList{"--encoding", "latin1"} << int(A::UsageError) << "latin1";
    QTest::newRow("JSON in cp1252") << QStringList{"--format", "jsonl", "--encoding", "cp1252"}
                                    << int(A::UsageError) << "UTF-8";
    QTest::newRow("count 0") << QStringList{"--count", "0"} << int(A::UsageError) << "--count";
    QTest::newRow("count words") << QStringList{"--count", "ten"} << int(A::UsageError)
                                 << "--count";
    QTest::newRow("negative duration")
        << QStringList{"--duration", "-1"} << int(A::UsageError) << "--duration";
    QTest::newRow("every with comma")
        << QStringList{"--every", "0,5"} << int(A::UsageError) << "--every";
    QTest::newRow("missing value") << QStringList{"--port"} << int(A::UsageError) << "port";
    QTest::newRow("stray argument") << QStringList{"COM3"} << int(A::UsageError) << "COM3";
    QTest::newRow("twice") << QStringList{"--format", "csv", "--format", "tsv"}
                           << int(A::UsageError) << "mehrfach";
}

void TestLogFormat::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, summary);
    const LogCommandLine c = parseLogCommandLine(QStringList{"kalvendo-log"} + arguments);
    QCOMPARE(int(c.action), action);
    if (c.action == LogCommandLine::Action::UsageError) {
        QVERIFY2(c.error.contains(summary), qPrintable(c.error));
        return;
    }
    if (c.action != LogCommandLine::Action::Run)
        return;
    const LogOptions &o = c.options;
    const char *formats[] = {"csv", "tsv", "jsonl"};
    QString got = QStringLiteral("port=%1 %2 %3 %4 %5 %6 %7")
                      .arg(o.port, QLatin1String(formats[int(o.format)]),
                          o.encoding == LogEncoding::Utf8 ? QStringLiteral("utf8")
                                                          : QStringLiteral("cp1252"),
                          o.crlf ? QStringLiteral("crlf") : QStringLiteral("lf"))
                      .arg(o.count)
                      .arg(o.durationMs)
                      .arg(o.everyMs);
    if (o.quiet)
        got += QStringLiteral(" quiet");
    if (!o.output.isEmpty())
        got += u' ' + o.output;
    QCOMPARE(got, summary);
}

QTEST_GUILESS_MAIN(TestLogFormat)
#include "tst_logformat.moc"
