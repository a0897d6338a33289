// SPDX-License-Identifier: GPL-3.0-or-later
// kalvendo-log's alarms and triggered recording, over a pseudo-terminal with the meter
// simulator: what the lines, standard error and the --on-alarm program get.
#include "logrun.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QTest>

namespace {

// The readings' numbers that carry an alarm mark, with the mark: "2:hoch+ 5:hoch-".
QString marksOf(const QByteArray &csv)
{
    QStringList marks;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(',');
        // Only the last field, the alarm column, counts; trimmed() has taken the CR off, so a line
        // "2,...,hoch+" gives "2:hoch+".
        if (fields.size() > 1 && !fields.last().isEmpty())
            marks << QString::fromUtf8(fields.first() + ':' + fields.last());
    }
    return marks.join(u' ');
}

// Each value becomes one reading with func=2 and range=1, the form these tests use for volts,
// followed by its own pause.
QString volts(std::initializer_list<const char *> values, int pause = 40)
{
    QString script;
    for (const char *value : values)
        script += QStringLiteral("reading func=2 range=1 value=%1 pause=%2\n")
                      .arg(QLatin1String(value))
                      .arg(pause);
    return script;
}

// A program for --on-alarm, written as a shell script the test makes executable.
QString writeProgram(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath("on-alarm.sh");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    // The owner's execute bit lets the logger run the file directly; the #!/bin/sh line names its
    // interpreter.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class TestAlarmRun : public QObject {
    Q_OBJECT
private slots:
    void marksAndMessages_data();
    void marksAndMessages();
    void theProgramGetsTheDetails();
    void aProgramThatHangsOrFails();
    void triggeredRecording();
    void badAlarms_data();
    void badAlarms();
};

void TestAlarmRun::marksAndMessages_data()
{
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("told"); // a line on standard error
    QTest::addColumn<int>("byClock"); // changes raised between readings, on no line

    // With hysteresis 0.5 the alarm clears only below 4.5 V. The 5.1 at 2 raises it; the 4.9 at 3
    // and the 4.6 at 5 stay above 4.5 and change nothing; the 4.4 at 6 clears it; and the 5.2 at 7
    // raises it again.
    QTest::newRow("dithering around the limit raises once")
        << QStringList{"hoch: above 5V hysteresis 0.5V"}
        << volts({"4.9", "5.1", "4.9", "5.1", "4.6", "4.4", "5.2"}) << "2:hoch+ 6:hoch- 7:hoch+"
        << "Alarm „hoch“ an meter ausgelöst: 5.1 V (above 5V hysteresis 0.5V)" << 0;
    // 280 mV is 0.28 V, below the limit, while 320 mV is 0.32 V and raises at 2; the 0.2 in the V
    // range clears it at 3.
    QTest::newRow("mV and V readings against a limit in V")
        << QStringList{"halb: above 0.3V"}
        << QStringLiteral("reading func=4 range=1 value=280 pause=40\n"
                          "reading func=4 range=1 value=320 pause=40\n"
                          "reading func=2 range=0 value=0.2 pause=40\n")
        << "2:halb+ 3:halb-"
        << "Alarm „halb“ an meter aufgehoben: 0.2 V (above 0.3V)" << 0;
    // Reading 1 (func=19) shows 0.2, which is below 1, yet it leaves the alarm alone; only the 0.5
    // V at 2 raises it.
    QTest::newRow("a current never meets a voltage alarm")
        << QStringList{"tief: below 1V"}
        << QStringLiteral("reading func=19 range=0 value=0.2 pause=40\n"
                          "reading func=2 range=1 value=0.5 pause=40\n")
        << "2:tief+"
        << "Alarm „tief“ an meter ausgelöst: 0.5 V (below 1V)" << 0;
    // Reading 2 sets the overload flag and raises ol. At 3, ol clears and 2.5 V, outside 1 to 2 V,
    // raises band, so one line carries both marks: "3:ol- band+".
    QTest::newRow("overload, and a band")
        << QStringList{"ol: overload", "band: outside 1V..2V"}
        << QStringLiteral("reading func=2 range=1 value=1.5 pause=40\n"
                          "reading func=2 range=1 value=1.5 ol pause=40\n"
                          "reading func=2 range=1 value=2.5 pause=40\n")
        << "2:ol+ 3:ol- band+"
        << "Alarm „ol“ an meter ausgelöst (overload)" << 0;
    // The pause of 1800 outlasts the 1 s of silence, so the raise happens with no reading and
    // leaves no mark, which byClock counts; reading 3 clears it.
    QTest::newRow("silence, ended by the next reading")
        << QStringList{"still: silent 1s"}
        << volts({"1", "1"}) + QStringLiteral("pause 1800\n") + volts({"1"}) << "3:still-"
        << "Alarm „still“ an meter ausgelöst (silent 1s)" << 1;
    // Raised by the clock in the pause, once the first reading's condition has held 300 ms.
    QTest::newRow("for: raised once the condition has held")
        << QStringList{"lang: above 5V for 300ms"}
        << volts({"6", "6"}) + QStringLiteral("pause 700\n") + volts({"6", "1"}) << "4:lang-"
        << "Alarm „lang“ an meter ausgelöst: 6 V (above 5V for 300ms)" << 1;
}

void TestAlarmRun::marksAndMessages()
{
    QFETCH(QStringList, alarms);
    QFETCH(QString, script);
    QFETCH(QString, marks);
    QFETCH(QString, told);
    QFETCH(int, byClock);
    Simulator sim;
    // The closing pause keeps the line open, so the run ends by --count and not by a lost
    // connection.
    const QString device = sim.start(script + QStringLiteral("pause 30000\n"));
    QVERIFY(!device.isEmpty());
    // Each reading of the script is one line that holds the word once, so this is the number of
    // readings the logger should log.
    const int count = int(script.count(QLatin1String("reading")));
    QStringList arguments{"--port", device, "--count", QString::number(count)};
    for (const QString &alarm : alarms)
        arguments << "--alarm" << alarm;
    QProcess logger;
    startLogger(logger, arguments);
    QVERIFY(ended(logger));
    const QString errors = QString::fromUtf8(logger.readAllStandardError());
    QCOMPARE(logger.exitCode(), 0);
    const QByteArray csv = logger.readAllStandardOutput();
    // With --alarm the csv header gains the alarm column; lines end with CR LF.
    QVERIFY(csv.startsWith("nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax,"
                           "alarm\r\n"));
    QCOMPARE(marksOf(csv), marks);
    QVERIFY2(errors.contains(told), qPrintable(errors));
    // Raised once and cleared once: a line on standard error for each mark, no more.
    const qsizetype changes
        = errors.count(QStringLiteral("ausgelöst")) + errors.count(QStringLiteral("aufgehoben"));
    // In the dithering row, three marks (two + and one -) give three lines on standard error; the
    // silence row has one mark and one change by the clock.
    QCOMPARE(changes, marks.count(u'+') + marks.count(u'-') + byClock);
}

void TestAlarmRun::theProgramGetsTheDetails()
{
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    // The program appends its alarm details and $#, its argument count, to the record, one line
    // per call; the expected 0 shows that the details come only through the environment.
    const QString program = writeProgram(dir,
        "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$KALVENDO_ALARM\" \"$KALVENDO_STATE\" "
        "\"$KALVENDO_METER\" \"$KALVENDO_VALUE\" \"$KALVENDO_UNIT\" \"$KALVENDO_TIME\" \"$#\" >> "
            + record.toUtf8() + "\necho from the program\n");
    Simulator sim;
    // The pause lets the raise's program end before the clear comes.
    const QString device = sim.start(volts({"4", "6"}) + QStringLiteral("pause 1000\n")
        + volts({"4"}) + QStringLiteral("pause 30000\n"));
    QProcess logger;
    startLogger(logger,
        {"--port", device, "--count", "3", "--format", "jsonl", "--alarm", "hoch: above 5V",
            "--on-alarm", program});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    // The program runs beside the logger and may write after the logger has ended, hence the
    // retry. The time is the stopped clock, to the second.
    QTRY_COMPARE(readFile(record),
        QByteArray("hoch|raised|meter|6|V|2012-05-14T07:03:31+02:00|0\n"
                   "hoch|cleared|meter|4|V|2012-05-14T07:03:31+02:00|0\n"));
    const QList<QByteArray> lines = logger.readAllStandardOutput().split('\n');
    // Reading 1 at 4 V has no mark; reading 2 at 6 V carries hoch+ in its jsonl line.
    QVERIFY(lines.at(0).endsWith(R"("minmax":"","alarm":""})"));
    QVERIFY(lines.at(1).endsWith(R"("minmax":"","alarm":"hoch+"})"));
    // What the program writes goes to standard error, never among the lines.
    QVERIFY(QString::fromUtf8(logger.readAllStandardError()).contains("from the program"));
}

// One instance per alarm at a time: a program that hangs is killed after 30 s, and only then
// does the clear that came meanwhile run. A failing program is reported; logging goes on.
void TestAlarmRun::aProgramThatHangsOrFails()
{
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    // exec replaces the shell with sleep, so the process that hangs is the program the logger
    // started. tief's raise exits 3; every other call exits 0.
    const QString program = writeProgram(dir,
        "echo \"$KALVENDO_ALARM $KALVENDO_STATE\" >> " + record.toUtf8()
            + "\n[ \"$KALVENDO_ALARM\" = hoch ] && [ \"$KALVENDO_STATE\" = raised ] && exec sleep "
              "120\n"
              "[ \"$KALVENDO_ALARM\" = tief ] && exit 3\nexit 0\n");
    Simulator sim;
    // 6 V raises hoch, 4 V clears it and 0.5 V raises tief; the long pause keeps the line open.
    const QString device = sim.start(volts({"6", "4", "0.5"}) + QStringLiteral("pause 60000\n"));
    QProcess logger;
    QElapsedTimer clock;
    clock.start();
    // --duration 34 outlasts the 30 s limit, so the run sees the kill and the delayed clear before
    // it ends.
    startLogger(logger,
        {"--port", device, "--duration", "34", "--alarm", "hoch: above 5V", "--alarm",
            "tief: below 1V", "--on-alarm", program});
    // tief is another alarm, so its program runs while hoch's program still hangs.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(record).contains("tief raised"), 10000);
    QTest::qWait(1000);
    QCOMPARE(readFile(record).count("hoch"), 1); // the clear waits for the hanging raise
    QVERIFY(ended(logger, 60000));
    QCOMPARE(logger.exitCode(), 0);
    // The run could not end before the hung program was killed.
    QVERIFY(clock.elapsed() >= 30000);
    // hoch's clear came from a reading before tief's raise, yet it runs last, after the kill.
    QCOMPARE(readFile(record), QByteArray("hoch raised\ntief raised\nhoch cleared\n"));
    const QString errors = QString::fromUtf8(logger.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("für den Alarm „hoch“ lief länger als 30 s und "
                                            "wurde beendet.")),
        qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("für den Alarm „tief“ endete mit Status 3.")),
        qPrintable(errors));
    // The header and three readings: neither the hung program nor the failing one held a reading
    // back.
    QCOMPARE(logger.readAllStandardOutput().count('\n'), 4); // the header and every reading
}

void TestAlarmRun::triggeredRecording()
{
    Simulator sim;
    const QString device
        = sim.start(volts({"1", "2", "3", "4", "6", "7", "0.5", "2", "3", "8", "2"})
            + QStringLiteral("pause 30000\n"));
    QProcess logger;
    startLogger(logger,
        {"--port", device, "--duration", "3", "--start-when", "above 5V", "--stop-when", "below 1V",
            "--pre", "1"});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    // All eleven frames were sent within the run's 3 s, so every number missing below was left out
    // by the logger.
    QCOMPARE(sim.sent(), 11);
    QStringList numbers;
    const QList<QByteArray> lines = logger.readAllStandardOutput().split('\n');
    // The loop skips the header and the empty piece after the last newline; the first field is the
    // reading number.
    for (qsizetype i = 1; i < lines.size() - 1; ++i)
        numbers << QString::fromUtf8(lines[i].split(',').first());
    // 4 kept from before the start at 5; 7 meets the stop; 9 kept, 10 starts again.
    QCOMPARE(numbers.join(u' '), QStringLiteral("4 5 6 7 9 10 11"));
}

void TestAlarmRun::badAlarms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The position counts from 1: in "akku: below 11.8Vx" the V is the 17th character.
    QTest::newRow("an unknown unit")
        << QStringList{"--alarm", "akku: below 11.8Vx"} << "unbekannte Einheit „Vx“ an Stelle 17";
    QTest::newRow("a quantity the meter cannot show")
        << QStringList{"--alarm", "heiss: above 5W"} << "„W“";
    QTest::newRow("a band written backwards")
        << QStringList{"--alarm", "b: outside 5V..1V"} << "an Stelle";
    QTest::newRow("a negative duration")
        << QStringList{"--alarm", "l: above 5V for -2s"} << "an Stelle";
    QTest::newRow("a name used twice") << QStringList{"--alarm", "a: above 1V", "--alarm",
        "a: below 0V"} << "Der Alarm „a“ ist zweimal angegeben.";
    QTest::newRow("a meter the run does not have")
        << QStringList{"--alarm", "a: above 1V on akku"} << "Es gibt kein Messgerät „akku“";
    // --pre is given with no --start-when.
    QTest::newRow("--pre without a start") << QStringList{"--pre", "5"} << "--pre braucht";
}

void TestAlarmRun::badAlarms()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess logger;
    startLogger(logger, arguments);
    QVERIFY(ended(logger));
    // Exit 2 for every bad command line here, and nothing is written to the output.
    QCOMPARE(logger.exitCode(), 2);
    const QString errors = QString::fromUtf8(logger.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY(logger.readAllStandardOutput().isEmpty());
}

// No QApplication is made: the test only starts processes and reads files.
QTEST_GUILESS_MAIN(TestAlarmRun)
#include "tst_alarmrun.moc"
