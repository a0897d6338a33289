// SPDX-License-Identifier: GPL-3.0-or-later
// The alarms of kalvendo-log: the grammar of --alarm, --start-when and --stop-when with its
// messages, the readings' values in base units, the alarms raised and cleared by readings and
// ticks, and the triggered recording with its readings from before the start.
#include "testframes.h"

#include "core/alarm/alarmrule.h"
#include "core/alarm/alarmwatch.h"
#include "core/alarm/baseunit.h"
#include "core/alarm/recordgate.h"
#include "core/link/meterframe.h"

#include <QTest>

#include <cmath>

namespace {

// A reading as the display shows it, the digits, decimals and sign as decodeFrame fills them:
// "12.345V", "-0480.0mV", ".OLV" (overloaded). "6V@m2" is a reading of meter m2; without
// "@" it is one of m1.
struct MeterShows {
    // Name the reading is fed under: "m1" unless the text carries "@name".
    QString meter;
    MeterReading reading;
};

// Trace "-0480.0mV": valueText "-0480.0", unit "mV", negative, digits "04800", decimals 1, count
// 4800, value -480.0. For ".OLV" valueText is ".OL", unit "V", and no numeric field is filled.
MeterShows shown(const QString &text)
{
    MeterShows out{QStringLiteral("m1"), {}};
    QString display = text;
    if (const qsizetype at = text.indexOf(u'@'); at >= 0) {
        out.meter = text.mid(at + 1);
        display = text.left(at);
    }
    MeterReading &r = out.reading;
    r.overload = display.startsWith(QStringLiteral(".OL"));
    // Starting past the three characters of ".OL" keeps its dot out of the digit scan; for ".OLV"
    // the scan stops at once on the V.
    qsizetype end = r.overload ? 3 : 0;
    while (end < display.size()
        && (display[end].isDigit() || display[end] == u'.' || display[end] == u'-'))
        ++end;
    r.valueText = display.left(end);
    r.unit = display.mid(end);
    // A bare number such as "5" gets no unit and so an unknown range.
    r.knownRange = !r.unit.isEmpty();
    if (!r.overload) {
        QString digits = r.valueText;
        r.negative = digits.startsWith(u'-');
        digits.remove(u'-');
        const qsizetype point = digits.indexOf(u'.');
        // Decimals are the digits after the point: "12.345" has point 2 in six digits, so 6 - 2 -
        // 1 = 3.
        r.decimals = point < 0 ? 0 : int(digits.size() - point - 1);
        digits.remove(u'.');
        r.count = digits.toInt();
        // value is count scaled by the decimals: 12345 × 10^-3 for "12.345".
        r.value = (r.negative ? -1 : 1) * r.count * std::pow(10.0, -r.decimals);
    }
    return out;
}

// A failed QVERIFY2 here returns only from this helper and stops at the first bad text, so callers
// must check QTest::currentTestFailed before using the list.
void parseRules(const QStringList &texts, QList<AlarmRule> *rules)
{
    for (const QString &text : texts) {
        QString error;
        const std::optional<AlarmRule> rule = parseAlarmRule(text, &error);
        QVERIFY2(rule, qPrintable(error));
        rules->append(*rule);
    }
}

QString exact(double value)
{
    // Seventeen significant digits tell any two doubles apart, and QCOMPARE on doubles is fuzzy,
    // so comparing these strings catches a one-ulp difference such as 1.0999999999999999 against
    // 1.1 and prints every digit on failure.
    return QString::number(value, 'g', 17);
}

QStringList exact(const QList<double> &values)
{
    QStringList texts;
    for (const double v : values)
        texts << exact(v);
    return texts;
}

} // namespace

class TestAlarms : public QObject {
    Q_OBJECT
private slots:
    void grammar_data();
    void grammar();
    void badExpressions_data();
    void badExpressions();
    void startAndStopConditions();
    void duplicateNames();
    void baseValues_data();
    void baseValues();
    void marks_data();
    void marks();
    void forRaisedOnTick();
    void silence();
    void gate_data();
    void gate();
};

// Each row gives the expression, the name and normalised condition text expected back, the base
// unit symbol, the thresholds in base units, the for and silent durations in milliseconds, and the
// meter ("" for none).
void TestAlarms::grammar_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    // above, below: the limit and where it clears; bands: low, high, and where they clear.
    QTest::addColumn<QList<double>>("thresholds");
    QTest::addColumn<qint64>("forMs");
    QTest::addColumn<qint64>("silenceMs");
    QTest::addColumn<QString>("meter");

    QTest::newRow("below, for") << "akku: below 11.8V for 2s"
                                << "akku"
                                << "below 11.8V for 2s"
                                << "V" << QList<double>{11.8, 11.8} << qint64(2000) << qint64(0)
                                << "";
    // The milli prefix scales to amperes: 250 mA is 0.25, and the 10 mA hysteresis lowers the
    // clear point to 0.24.
    QTest::newRow("prefix, hysteresis, on")
        << "strom: above 250mA hysteresis 10mA on m1"
        << "strom"
        << "above 250mA hysteresis 10mA on m1"
        << "A" << QList<double>{0.25, 0.24} << qint64(0) << qint64(0) << "m1";
    // For outside, the hysteresis moves both clear points inward: 4700 + 100 = 4800 and 1e6 - 100
    // = 999900.
    QTest::newRow("band of ohms") << "r: outside 4.7kOhm..1MOhm hysteresis 100Ohm"
                                  << "r"
                                  << "outside 4.7kOhm..1MOhm hysteresis 100Ohm"
                                  << "Ohm" << QList<double>{4700, 1e6, 4800, 999900} << qint64(0)
                                  << qint64(0) << "";
    // For inside they move outward: -1.5 - 0.1 = -1.6 and 0.5 + 0.1 = 0.6; a hysteresis without
    // unit is taken in the band's unit.
    QTest::newRow("band, plain hysteresis in the base unit")
        << "u: inside -1.5V..0.5V hysteresis 0.1"
        << "u"
        << "inside -1.5V..0.5V hysteresis 0.1"
        << "V" << QList<double>{-1.5, 0.5, -1.6, 0.6} << qint64(0) << qint64(0) << "";
    // In binary 1.2 - 0.1 is 1.0999999999999999; the clear point is the 1.1 a reading shows.
    QTest::newRow("clear point in decimal")
        << "e: above 1.2V hysteresis 100mV"
        << "e"
        << "above 1.2V hysteresis 100mV"
        << "V" << QList<double>{1.2, 1.1} << qint64(0) << qint64(0) << "";
    QTest::newRow("nanofarad") << "c: above 100nF"
                               << "c"
                               << "above 100nF"
                               << "F" << QList<double>{1e-7, 1e-7} << qint64(0) << qint64(0) << "";
    QTest::newRow("micro sign") << "i: below 10µA"
                                << "i"
                                << "below 10µA"
                                << "A" << QList<double>{1e-5, 1e-5} << qint64(0) << qint64(0) << "";
    QTest::newRow("kilohertz, decimal duration")
        << "f: above 2kHz for 1.5s"
        << "f"
        << "above 2kHz for 1.5s"
        << "Hz" << QList<double>{2000, 2000} << qint64(1500) << qint64(0) << "";
    // A below limit clears above it: -10 + 3 = -7 dBm.
    QTest::newRow("dBm") << "p: below -10dBm hysteresis 3"
                         << "p"
                         << "below -10dBm hysteresis 3"
                         << "dBm" << QList<double>{-10, -7} << qint64(0) << qint64(0) << "";
    QTest::newRow("percent, minutes")
        << "d: above 50% for 1min"
        << "d"
        << "above 50% for 1min"
        << "%" << QList<double>{50, 50} << qint64(60000) << qint64(0) << "";
    // The text comes back normalised: blanks collapsed, "5 V" joined to "5V", and 1h is 3600000
    // ms.
    QTest::newRow("blanks, unit apart")
        << "  blanks :  above  5 V   for 1h on  bench-2 "
        << "blanks"
        << "above 5V for 1h on bench-2"
        << "V" << QList<double>{5, 5} << qint64(3600000) << qint64(0) << "bench-2";
    // The normalised text orders the clauses for, hysteresis, on whatever order they were written
    // in.
    QTest::newRow("clauses in any order")
        << "o: above 5V on m1 hysteresis 0.5V for 500ms"
        << "o"
        << "above 5V for 500ms hysteresis 0.5V on m1"
        << "V" << QList<double>{5, 4.5} << qint64(500) << qint64(0) << "m1";
    // Overload and silent carry no thresholds, so their lists are empty and the unit is not
    // compared.
    QTest::newRow("overload") << "ol-1_x: overload for 2s"
                              << "ol-1_x"
                              << "overload for 2s"
                              << "" << QList<double>{} << qint64(2000) << qint64(0) << "";
    // 1.5min is 1.5 × 60000 = 90000 ms.
    QTest::newRow("silent") << "quiet: silent 1.5min"
                            << "quiet"
                            << "silent 1.5min"
                            << "" << QList<double>{} << qint64(0) << qint64(90000) << "";
}

void TestAlarms::grammar()
{
    QFETCH(QString, expression);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(QList<double>, thresholds);
    QFETCH(qint64, forMs);
    QFETCH(qint64, silenceMs);
    QFETCH(QString, meter);

    QString error;
    const std::optional<AlarmRule> rule = parseAlarmRule(expression, &error);
    QVERIFY2(rule, qPrintable(error));
    const AlarmCondition &c = rule->condition;
    QCOMPARE(rule->name, name);
    QCOMPARE(c.text, text);
    QList<double> actual;
    // Above and below carry one limit and its clear point; the two band kinds carry four values.
    switch (c.kind) {
    case ConditionKind::Above:
    case ConditionKind::Below:
        actual = {c.limit, c.clearLimit};
        break;
    case ConditionKind::Outside:
    case ConditionKind::Inside:
        actual = {c.low, c.high, c.clearLow, c.clearHigh};
        break;
    case ConditionKind::Overload:
    case ConditionKind::Silent:
        break;
    }
    // Rows without thresholds skip the unit check, since their conditions have none.
    if (!thresholds.isEmpty())
        QCOMPARE(baseUnitSymbol(c.unit), unit);
    QCOMPARE(exact(actual), exact(thresholds));
    QCOMPARE(c.forMs, forMs);
    QCOMPARE(c.silenceMs, silenceMs);
    QCOMPARE(c.meter, meter);
}

void TestAlarms::badExpressions_data()
{
    QTest::addColumn<QString>("expression");
    // Positions count characters of the whole expression from 1: in "akku: below 11.8Vx" "akku:
    // below " takes 12 and "11.8" 13 to 16, so "Vx" is at 17.
    QTest::addColumn<QString>("message"); // a part of it

    QTest::newRow("unknown unit") << "akku: below 11.8Vx"
                                  << "Alarm „akku“: unbekannte Einheit „Vx“ an Stelle 17.";
    QTest::newRow("unit as a word") << "a: above 5 Volt"
                                    << "unbekannte Einheit „Volt“ an Stelle 12";
    QTest::newRow("prefix on percent") << "a: above 5k%"
                                       << "unbekannte Einheit „k%“ an Stelle 11";
    QTest::newRow("watts") << "a: above 5W"
                           << "die Einheit „W“ an Stelle 11 ist keine Größe des Messgeräts";
    QTest::newRow("degrees") << "a: below 20°C"
                             << "die Einheit „°C“ an Stelle 12 ist keine Größe";
    QTest::newRow("seconds as a value") << "a: above 3s"
                                        << "„3s“ an Stelle 10 ist eine Dauer, kein Messwert";
    QTest::newRow("band backwards") << "a: outside 5V..1V"
                                    << "das Band „5V..1V“ an Stelle 12 ist verkehrt herum";
    QTest::newRow("band of two quantities")
        << "a: inside 1V..5A"
        << "das Band „1V..5A“ an Stelle 11 verbindet zwei verschiedene Größen";
    QTest::newRow("band without ..") << "a: outside 1V 2V"
                                     << "an Stelle 15 steht „2V“, wo „..“ hingehört";
    QTest::newRow("negative duration") << "a: above 5V for -2s"
                                       << "negative Dauer „-2s“ an Stelle 17";
    QTest::newRow("unknown time unit") << "a: above 5V for 2sec"
                                       << "unbekannte Zeiteinheit „sec“ an Stelle 18";
    QTest::newRow("duration without unit") << "a: above 5V for 2"
                                           << "der Dauer „2“ an Stelle 17 fehlt die Einheit";
    QTest::newRow("negative hysteresis") << "a: above 5V hysteresis -0.2V"
                                         << "negative Hysterese „-0.2V“ an Stelle 24";
    QTest::newRow("hysteresis of another quantity")
        << "a: above 5V hysteresis 0.2A"
        << "die Hysterese „0.2A“ an Stelle 24 ist keine Größe in V";
    // Half of the 1V band is 0.5V, which a 0.6V hysteresis exceeds.
    QTest::newRow("hysteresis wider than half the band")
        << "a: outside 1V..2V hysteresis 0.6V"
        << "die Hysterese „0.6V“ an Stelle 30 ist größer als das halbe Band";
    QTest::newRow("hysteresis on overload")
        << "a: overload hysteresis 1V"
        << "„hysteresis“ an Stelle 13 passt nicht zu „overload“";
    QTest::newRow("for on silent") << "a: silent 5s for 2s"
                                   << "„for“ an Stelle 14 passt nicht zu „silent“";
    QTest::newRow("silent for nothing")
        << "a: silent 0s"
        << "silent braucht eine Dauer über 0, nicht „0s“ an Stelle 11";
    QTest::newRow("value missing at the end") << "a: above"
                                              << "Alarm „a“: an Stelle 9 fehlt ein Wert.";
    QTest::newRow("value missing before a clause") << "a: above for 2s"
                                                   << "„for“ an Stelle 10 ist kein Wert";
    QTest::newRow("value without unit") << "a: above 5"
                                        << "dem Wert „5“ an Stelle 10 fehlt die Einheit";
    // Sixteen digits pass the stated limit of fifteen.
    QTest::newRow("too many digits")
        << "a: above 1234567890123456V"
        << "die Zahl „1234567890123456“ an Stelle 10 hat mehr als 15 Ziffern";
    QTest::newRow("trailing garbage") << "a: above 5V please go"
                                      << "unerwarteter Text „please go“ an Stelle 13";
    QTest::newRow("clause twice") << "a: above 5V for 2s for 3s"
                                  << "„for“ an Stelle 20 steht doppelt";
    QTest::newRow("unknown condition") << "a: abov 5V"
                                       << "unbekannte Bedingung „abov“ an Stelle 4";
    QTest::newRow("bad meter name") << "a: above 5V on m/1"
                                    << "ungültiger Messgerätename „m/1“ an Stelle 16";
    QTest::newRow("bad name") << "ak ku: above 5V"
                              << "--alarm: ungültiger Name „ak ku“ an Stelle 1";
    // Position 5 is the blank after "akku" where the colon is missing.
    QTest::newRow("no colon") << "akku below 5V"
                              << "--alarm: an Stelle 5 fehlt der Doppelpunkt nach dem Namen";
}

void TestAlarms::badExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!parseAlarmRule(expression, &error));
    // Each message column is a part of the error, so the prefix and end need not match.
    QVERIFY2(error.contains(message), qPrintable(error));
}

// parseCondition takes the option name as the error prefix and has no rule name; the condition
// text comes back as written.
void TestAlarms::startAndStopConditions()
{
    QString error;
    const std::optional<AlarmCondition> start = parseCondition(
        QStringLiteral("--start-when"), QStringLiteral("above 5V for 2s on m2"), &error);
    QVERIFY2(start, qPrintable(error));
    QCOMPARE(start->kind, ConditionKind::Above);
    QCOMPARE(start->forMs, qint64(2000));
    QCOMPARE(start->meter, QStringLiteral("m2"));
    QCOMPARE(start->text, QStringLiteral("above 5V for 2s on m2"));

    QVERIFY(!parseCondition(QStringLiteral("--stop-when"), QStringLiteral("above 5Vx"), &error));
    // Positions here count within the condition text only: "above " is six characters, so "Vx"
    // starts at 8.
    QCOMPARE(error, QStringLiteral("--stop-when: unbekannte Einheit „Vx“ an Stelle 8."));
}

void TestAlarms::duplicateNames()
{
    QList<AlarmRule> rules;
    parseRules({QStringLiteral("a: above 5V"), QStringLiteral("b: overload")}, &rules);
    // An empty string means no name repeats.
    QCOMPARE(duplicateAlarmName(rules), QString());
    parseRules({QStringLiteral("a: below 1V on m2")}, &rules);
    // The repeat is found by name alone, though the second "a" has another condition and meter.
    QCOMPARE(duplicateAlarmName(rules), QStringLiteral("Der Alarm „a“ ist zweimal angegeben."));
}

void TestAlarms::baseValues_data()
{
    QTest::addColumn<MeterFrame>("bytes");
    QTest::addColumn<QString>("unit"); // empty: no value
    QTest::addColumn<double>("value");

    // 480.00 mV and 0.4800 V are one value, whichever range shows it.
    QTest::newRow("millivolts") << frameOf({1, 4, 0, 4, 8, 0, 0, 0}) << "V" << 0.48;
    QTest::newRow("volts") << frameOf({0, 2, 0, 0, 4, 8, 0, 0}) << "V" << 0.48;
    QTest::newRow("kiloohms") << frameOf({1, 10, 0, 4, 7, 0, 0, 0}) << "Ohm" << 4700.0;
    QTest::newRow("microamperes") << frameOf({0, 13, 0, 0, 1, 2, 3, 4}) << "A" << 1.234e-5;
    QTest::newRow("nanofarads") << frameOf({0, 12, 0, 0, 4, 7, 0, 0}) << "F" << 4.7e-8;
    QTest::newRow("megahertz") << frameOf({6, 7, 0, 1, 0, 0, 0, 0}) << "Hz" << 1e6;
    QTest::newRow("negative dBm") << frameOf({0, 1, 0x20, 0, 1, 0, 5, 0}) << "dBm" << -10.5;
    QTest::newRow("duty cycle") << frameOf({0, 8, 0, 0, 5, 0, 0, 0}) << "%" << 50.0;
    // The two rows with an empty unit expect baseValue to give nothing; their value column is then
    // unused.
    QTest::newRow("unknown range") << frameOf({2, 7, 0, 0, 0, 1, 2, 3}) << "" << 0.0;
    QTest::newRow("overloaded") << frameOf({2, 0x2A, 0, 0, 1, 5, 0, 0}) << "" << 0.0;
}

void TestAlarms::baseValues()
{
    QFETCH(MeterFrame, bytes);
    QFETCH(QString, unit);
    QFETCH(double, value);
    // baseValue turns the decoded reading into one value in the base unit, so one quantity
    // compares equal whichever range shows it.
    const std::optional<BaseValue> base = baseValue(decodeFrame(bytes));
    QCOMPARE(base.has_value(), !unit.isEmpty());
    if (!base)
        return;
    QCOMPARE(baseUnitSymbol(base->unit), unit);
    QCOMPARE(exact(base->value), exact(value));
}

void TestAlarms::marks_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("readings"); // one a second
    // Reading i is fed at i × 1000 ms; each cell is alarmMarks of that reading's events, "a+"
    // raised, "a-" cleared, several joined by a blank.
    QTest::addColumn<QStringList>("marks"); // each reading's cell

    // Raising needs more than 5.0; 5.2 while raised gives nothing, and 5.0 again clears since
    // without hysteresis the clear point is the limit.
    QTest::newRow("above") << QStringList{"a: above 5V"}
                           << QStringList{"4.9V", "5.0V", "5.1V", "5.2V", "5.0V", "4.9V"}
                           << QStringList{"", "", "a+", "", "a-", ""};
    QTest::newRow("below") << QStringList{"a: below 11.8V"}
                           << QStringList{"12.0V", "11.7V", "11.6V", "11.8V"}
                           << QStringList{"", "a+", "", "a-"};
    // The band's bounds count as inside: 1.0 clears after 0.9, 2.0 clears after 2.1.
    QTest::newRow("outside") << QStringList{"a: outside 1V..2V"}
                             << QStringList{"1.5V", "0.9V", "1.0V", "2.1V", "2.0V"}
                             << QStringList{"", "a+", "a-", "a+", "a-"};
    // Bounds are inside here too: 1.0 raises, 2.0 keeps it, 2.1 clears.
    QTest::newRow("inside") << QStringList{"a: inside 1V..2V"}
                            << QStringList{"0.5V", "1.0V", "2.0V", "2.1V", "0.9V"}
                            << QStringList{"", "a+", "", "a-", ""};
    QTest::newRow("overload") << QStringList{"a: overload"}
                              << QStringList{"1.0V", ".OLV", ".OLV", "1.0V"}
                              << QStringList{"", "a+", "", "a-"};
    // All compared in volts: 480mV is 0.48, 500.01mV is 0.50001 and raises again after 0.5000V
    // cleared.
    QTest::newRow("millivolts and volts")
        << QStringList{"a: above 0.5V"}
        << QStringList{"480.00mV", "0.5100V", "510.00mV", "0.5000V", "500.01mV"}
        << QStringList{"", "a+", "", "a-", "a+"};
    // A current neither meets a voltage limit nor shows the voltage back below it.
    QTest::newRow("another quantity")
        << QStringList{"a: above 0.5V"} << QStringList{"1.0000A", "0.6V", "0.1A", "0.4V"}
        << QStringList{"", "a+", "", "a-"};
    // An overloaded reading neither raises nor clears against a limit.
    QTest::newRow("overloaded reading against a limit")
        << QStringList{"a: above 5V"} << QStringList{".OLV", "6V", ".OLV", "4V"}
        << QStringList{"", "a+", "", "a-"};
    // The clear point is 4.5: after the first raise nothing clears until 4.5, then 4.9 stays quiet
    // and 5.1 raises again.
    QTest::newRow("dithering around the limit")
        << QStringList{"a: above 5V hysteresis 0.5V"}
        << QStringList{"5.1V", "4.9V", "5.1V", "4.6V", "5.2V", "4.5V", "4.9V", "5.1V"}
        << QStringList{"a+", "", "", "", "", "a-", "", "a+"};
    // The clear point is 12.0, so 11.99 is not enough and 12.00 clears.
    QTest::newRow("hysteresis below") << QStringList{"a: below 11.8V hysteresis 0.2V"}
                                      << QStringList{"11.7V", "11.9V", "11.7V", "11.99V", "12.00V"}
                                      << QStringList{"a+", "", "", "", "a-"};
    // "1.1000V" becomes 11000 × 10^-4 = 1.1 and meets the decimal clear point exactly.
    QTest::newRow("cleared right on the clear point")
        << QStringList{"a: above 1.2V hysteresis 0.1V"} << QStringList{"1.3000V", "1.1000V"}
        << QStringList{"a+", "a-"};
    // The clear band is 1.1..1.9, cleared on its edge: 1.05 stays, 1.10 clears, 1.95 stays, 1.90
    // clears.
    QTest::newRow("hysteresis outside")
        << QStringList{"a: outside 1V..2V hysteresis 0.1V"}
        << QStringList{"0.9V", "1.05V", "1.10V", "2.1V", "1.95V", "1.90V"}
        << QStringList{"a+", "", "a-", "a+", "", "a-"};
    // The clear points are 0.9 and 2.1 and must be passed: 0.95 and 0.90 keep it, 0.89 clears.
    QTest::newRow("hysteresis inside")
        << QStringList{"a: inside 1V..2V hysteresis 0.1V"}
        << QStringList{"1.5V", "0.95V", "0.90V", "0.89V"} << QStringList{"a+", "", "", "a-"};
    // Met from 0 ms, it raises on the reading at 2000 ms when 2 s have passed.
    QTest::newRow("for, held") << QStringList{"a: below 11.8V for 2s"}
                               << QStringList{"11.7V", "11.7V", "11.6V", "11.6V"}
                               << QStringList{"", "", "a+", ""};
    // 11.9V at 1000 ms restarts the delay, so it runs from 2000 and raises at 4000.
    QTest::newRow("for, broken by a value")
        << QStringList{"a: below 11.8V for 2s"}
        << QStringList{"11.7V", "11.9V", "11.7V", "11.7V", "11.7V"}
        << QStringList{"", "", "", "", "a+"};
    // A reading of another quantity restarts the delay like a value that fails it.
    QTest::newRow("for, broken by another quantity")
        << QStringList{"a: below 11.8V for 2s"}
        << QStringList{"11.7V", "0.5A", "11.7V", "11.7V", "11.7V"}
        << QStringList{"", "", "", "", "a+"};
    // The delay holds back raising only: 4.5V does not pass the clear point 4V, and 4.0V clears at
    // once.
    QTest::newRow("for, cleared at once")
        << QStringList{"a: above 5V for 1s hysteresis 1V"}
        << QStringList{"6V", "6V", "4.5V", "4.0V"} << QStringList{"", "a+", "", "a-"};
    // One reading's events follow the rules' order, so b comes before a.
    QTest::newRow("two alarms, in the rules' order")
        << QStringList{"b: above 6V", "a: above 5V"} << QStringList{"7V", "5.5V", "4V"}
        << QStringList{"b+ a+", "b-", "a-"};
    // Each meter keeps its own state, so m2 raises while m1 is raised.
    QTest::newRow("each meter on its own")
        << QStringList{"a: above 5V"} << QStringList{"6V@m1", "6V@m2", "4V@m1", "6V@m1"}
        << QStringList{"a+", "a+", "a-", "a+"};
    // With "on m2", readings of m1 are ignored.
    QTest::newRow("on one meter") << QStringList{"a: above 5V on m2"}
                                  << QStringList{"6V@m1", "6V@m2", "4V@m1", "4V@m2"}
                                  << QStringList{"", "a+", "", "a-"};
}

void TestAlarms::marks()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, marks);
    QList<AlarmRule> parsed;
    parseRules(rules, &parsed);
    // Stops here when parseRules failed, since its QVERIFY2 left only the helper.
    if (QTest::currentTestFailed())
        return;
    AlarmWatch watch(parsed);
    QStringList actual;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const MeterShows r = shown(readings[i]);
        const QList<AlarmEvent> events = watch.reading(r.meter, r.reading, i * 1000);
        for (const AlarmEvent &e : events)
            QCOMPARE(e.meter, r.meter);
        actual << alarmMarks(events);
    }
    QCOMPARE(actual, marks);
}

void TestAlarms::forRaisedOnTick()
{
    QList<AlarmRule> rules;
    parseRules({QStringLiteral("akku: below 11.8V for 2s")}, &rules);
    AlarmWatch watch(rules);
    const auto feed = [&watch](const char *text, qint64 ms) {
        const MeterShows r = shown(QString::fromLatin1(text));
        return watch.reading(r.meter, r.reading, ms);
    };

    QCOMPARE(watch.nextDueMs(), std::nullopt); // nothing pending: no tick needed
    QVERIFY(feed("11.7V", 0).isEmpty());
    QVERIFY(feed("11.6V", 500).isEmpty());
    // Due 2000 is 0 + 2 s from the first reading that met it, not from the one at 500.
    QCOMPARE(watch.nextDueMs(), std::optional<qint64>(2000)); // from the first that met it
    // tick(now) raises a pending delay once now reaches nextDueMs, without a new reading.
    QVERIFY(watch.tick(1999).isEmpty());
    const QList<AlarmEvent> raised = watch.tick(2000);
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised[0].alarm, QStringLiteral("akku"));
    QCOMPARE(raised[0].meter, QStringLiteral("m1"));
    QCOMPARE(raised[0].change, AlarmChange::Raised);
    QCOMPARE(raised[0].valueText, QStringLiteral("11.6")); // the last reading that met it
    QCOMPARE(raised[0].unit, QStringLiteral("V"));
    QCOMPARE(raised[0].timeMs, qint64(2000));
    QCOMPARE(raised[0].condition, QStringLiteral("below 11.8V for 2s"));
    QCOMPARE(watch.nextDueMs(), std::nullopt);
    QVERIFY(watch.tick(3000).isEmpty());

    const QList<AlarmEvent> cleared = feed("11.9V", 3500);
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(cleared[0].change, AlarmChange::Cleared);
    QCOMPARE(cleared[0].valueText, QStringLiteral("11.9"));
    QCOMPARE(cleared[0].timeMs, qint64(3500));

    // A delay broken by a reading does not run out on a later tick.
    QVERIFY(feed("11.7V", 4000).isEmpty());
    // 11.7V at 4000 starts a delay and 12.0V at 5000 breaks it, so no tick may raise it later.
    QVERIFY(feed("12.0V", 5000).isEmpty());
    QVERIFY(watch.tick(9000).isEmpty());
}

void TestAlarms::silence()
{
    QList<AlarmRule> rules;
    parseRules({QStringLiteral("q: silent 5s")}, &rules);
    // The meters are listed up front with a start time of 0, so silence is counted from 0 for
    // meters not yet heard from.
    AlarmWatch watch(rules, {QStringLiteral("m1"), QStringLiteral("m2")}, 0);
    const auto feed = [&watch](const char *text, qint64 ms) {
        const MeterShows r = shown(QString::fromLatin1(text));
        return watch.reading(r.meter, r.reading, ms);
    };

    // Neither meter has sent anything yet: both fall silent, once each.
    QCOMPARE(watch.nextDueMs(), std::optional<qint64>(5000));
    QVERIFY(watch.tick(4999).isEmpty());
    const QList<AlarmEvent> raised = watch.tick(5000);
    QCOMPARE(raised.size(), 2);
    // Raised events follow the order of the meter list.
    QCOMPARE(raised[0].meter, QStringLiteral("m1"));
    QCOMPARE(raised[1].meter, QStringLiteral("m2"));
    QCOMPARE(raised[0].change, AlarmChange::Raised);
    // A silence has no reading, so its value text is empty.
    QCOMPARE(raised[0].valueText, QString());
    QVERIFY(watch.tick(6000).isEmpty());

    const QList<AlarmEvent> cleared = feed("1.0V@m1", 7000);
    QCOMPARE(alarmMarks(cleared), QStringLiteral("q-"));
    QCOMPARE(cleared[0].meter, QStringLiteral("m1"));
    QCOMPARE(cleared[0].valueText, QStringLiteral("1.0"));
    // Due 12000 is 7000 + 5 s from m1's reading.
    QCOMPARE(watch.nextDueMs(), std::optional<qint64>(12000)); // m2 is still silent
    QVERIFY(watch.tick(11999).isEmpty());
    QCOMPARE(alarmMarks(watch.tick(12000)), QStringLiteral("q+"));

    QCOMPARE(alarmMarks(feed("1.0V@m2", 20000)), QStringLiteral("q-"));
    // A silence no tick saw is not lost: the reading that ends it raises and clears it.
    const QList<AlarmEvent> both = feed("1.0V@m2", 26000);
    QCOMPARE(alarmMarks(both), QStringLiteral("q+ q-"));
    QCOMPARE(both[0].valueText, QString());
}

void TestAlarms::gate_data()
{
    QTest::addColumn<QString>("start"); // empty: none
    QTest::addColumn<QString>("stop");
    // pre is how many readings before the start are kept and written with it.
    QTest::addColumn<int>("pre");
    QTest::addColumn<QStringList>("readings"); // one a second
    // Written holds the indexes feed returned, in order.
    QTest::addColumn<QList<int>>("written"); // the readings' indexes

    QTest::newRow("open from the start")
        << ""
        << "" << 3 << QStringList{"1V", "6V", "1V"} << QList<int>{0, 1, 2};
    // 6V at index 4 starts; pre 2 brings 2 and 3 with it, and 5 follows.
    QTest::newRow("readings from before the start")
        << "above 5V"
        << "" << 2 << QStringList{"1V", "2V", "3V", "4V", "6V", "1V"} << QList<int>{2, 3, 4, 5};
    // 6V at 2 starts with 1 before it; 1V at 4 meets the stop and is written last; 5 is not; 6 is
    // kept as pre and written when 7 starts; 8 stops again.
    QTest::newRow("stop written last, then gathered afresh")
        << "above 5V"
        << "below 2V" << 1 << QStringList{"1V", "1V", "6V", "7V", "1V", "1V", "3V", "6V", "1V"}
        << QList<int>{1, 2, 3, 4, 6, 7, 8};
    // Open from the start, the stop at index 1 is written and nothing after, even the later 6V.
    QTest::newRow("stop only") << ""
                               << "above 5V" << 0 << QStringList{"1V", "6V", "1V", "6V"}
                               << QList<int>{0, 1};
    // 1V at index 2 breaks the delay; held again from 3 (3000 ms), it starts at 5 (5000 ms).
    QTest::newRow("start with for")
        << "above 5V for 2s"
        << "" << 0 << QStringList{"6V", "6V", "1V", "6V", "6V", "6V", "1V"} << QList<int>{5, 6};
    // 9V at 1 stops; the start is still met at 2 and 3 but needs to clear first (4V at 4) and rise
    // again at 5.
    QTest::newRow("a start still raised waits for a new crossing")
        << "above 5V"
        << "above 8V" << 0 << QStringList{"6V", "9V", "9V", "7V", "4V", "6V"}
        << QList<int>{0, 1, 5};
    // 0.5V meets the stop before the start, so only the overload at 1 starts and 0.4V at 2 ends
    // it.
    QTest::newRow("a stop met before the start ends at the next reading")
        << "overload"
        << "below 1V" << 0 << QStringList{"0.5V", ".OLV", "0.4V", "0.3V"} << QList<int>{1, 2};
    // Only m2 starts it: 6V at index 3 with m1's index 2 as pre, then m1's index 4 follows.
    QTest::newRow("started by one meter, recording all")
        << "above 5V on m2"
        << "" << 1 << QStringList{"6V@m1", "1V@m2", "2V@m1", "6V@m2", "3V@m1"}
        << QList<int>{2, 3, 4};
}

void TestAlarms::gate()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(int, pre);
    QFETCH(QStringList, readings);
    QFETCH(QList<int>, written);

    // An unset start means open from the first reading; an unset stop means it never closes.
    GateRules rules;
    rules.pre = pre;
    QString error;
    if (!start.isEmpty()) {
        rules.start = parseCondition(QStringLiteral("--start-when"), start, &error);
        QVERIFY2(rules.start, qPrintable(error));
    }
    if (!stop.isEmpty()) {
        rules.stop = parseCondition(QStringLiteral("--stop-when"), stop, &error);
        QVERIFY2(rules.stop, qPrintable(error));
    }
    RecordGate<int> gate(rules);
    QList<int> actual;
    for (int i = 0; i < readings.size(); ++i) {
        const MeterShows r = shown(readings[i]);
        // The index i is the payload; each feed returns the payloads to write now, earlier ones
        // included, and they are appended in order.
        actual << gate.feed(r.meter, r.reading, i * 1000, i);
    }
    QCOMPARE(actual, written);
}

QTEST_GUILESS_MAIN(TestAlarms)
#include "tst_alarms.moc"
