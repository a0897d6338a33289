// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakeserialcomm.h"
#include "pipelinerig.h"
#include "recordingviews.h"
#include "testframes.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/readingpipeline.h"
#include "core/time/localeforms.h"

#include <QTest>

#include <functional>

namespace {

// Duty cycle, 100.00%: value = count * 0.01, bar k = value * 40 / 100.
QByteArray duty(int count, bool negative = false)
{
    // Digits go most significant first; 375 gives {0, 0, 3, 7, 5}, that is 3.75 %, so k = 3.75 *
    // 40 / 100 = 1.5. The 0x20 flag is the one that made the first reading negative.
    return meterFrame(0, 8, negative ? 0x20 : 0,
        {count / 10000 % 10, count / 1000 % 10, count / 100 % 10, count / 10 % 10, count % 10});
}

// Counts runs of the limit flow and dropped-frame notices without any dialog. onRun lets a test
// look at the log at the moment the flow runs.
class CountingLimit final : public LimitFlow {
public:
    std::function<void()> onRun;
    int runs = 0;
    void runLimitFlow() override
    {
        ++runs;
        if (onRun)
            onRun();
    }
    void frameDroppedForFullLog() override { ++droppedNotices; }
    int droppedNotices = 0;
};

// The pipeline with recording partners and an open port with frame reception on.
struct Rig : PipelineRig {
    CallLog log;
    RecordingTable table{log, vars};
    RecordingReadout readoutView{log};
    // Both charts write to the same call log under their own names. graphChart follows nothing
    // until a test calls follow.
    RecordingChart chart{log, QStringLiteral("chart")};
    RecordingChart graphChart{log, QStringLiteral("graph")};
    CountingLimit limit;

    Rig()
    {
        // The limit flow is last among the views, so it sees the reading already stored and drawn.
        pipeline.setViews({&table, &readoutView, &limit});
        chart.follow(page, vars);
    }
};

} // namespace

class TestReadingPipeline : public QObject {
    Q_OBJECT
private slots:
    void wrongSizeIsDiscarded_data();
    void wrongSizeIsDiscarded();
    void firstReadingOfRun();
    void strayBytesBeforeAPauseAreDropped();
    void barGraph_data();
    void barGraph();
    void negativeZeroShowsNoMinusMark();
    void extremesAfterReset();
    void extremeOfExactly50000IsARealValue();
    void overloadBecomesExtremeText();
    void unknownReadingIsLoggedWithoutTexts();
    void unknownRangeIsLoggedWithoutTexts();
    void digitAboveNineIsNoReading();
    void stampIsTheReceptionTime_data();
    void stampIsTheReceptionTime();
    void browsingLeavesThePage();
    void graphWindowFollowsWhenOpen();
    void modalDialogBlocksLogging();
    void limitRunsAfterTheLastRecordIsDrawn();
};

void TestReadingPipeline::wrongSizeIsDiscarded_data()
{
    QTest::addColumn<int>("size");
    // A frame is 8 bytes, so 7 and 9 are one byte off. 16 is two whole frames, and that is
    // rejected as well.
    QTest::newRow("7") << 7;
    QTest::newRow("9") << 9;
    QTest::newRow("two frames") << 16;
}

void TestReadingPipeline::wrongSizeIsDiscarded()
{
    QFETCH(int, size);
    Rig rig;
    const ReadoutState before = rig.readout;
    // As a component might present them: the pipeline takes only exactly one frame.
    rig.comm.present(microfarads(1234).repeated(2).left(size));
    // A rejected block still leaves the input buffer empty.
    QCOMPARE(rig.comm.InBufferCount(), 0);
    QCOMPARE(rig.vars.recordCount, 0);
    QVERIFY(rig.log.calls.isEmpty());
    QCOMPARE(rig.readout.valueText, before.valueText);
    QCOMPARE(rig.readout.barLit, before.barLit);
}

void TestReadingPipeline::firstReadingOfRun()
{
    Rig rig;
    rig.send(meterFrame(1, 2, 0x20, {1, 2, 3, 4, 5}));

    const ReadoutState &s = rig.readout;
    QCOMPARE(s.valueText, QStringLiteral("-12.345"));
    QCOMPARE(s.unit, QStringLiteral("V"));
    QCOMPARE(s.rangeText, QStringLiteral("50.000V"));
    QCOMPARE(s.funcName, QStringLiteral("DC Spannung"));
    QCOMPARE(s.acdcText, QStringLiteral("DC"));
    QVERIFY(s.acdcShown);
    QVERIFY(s.showAuto);
    QVERIFY(s.negativeShown);
    QCOMPARE(s.barLit, 11); // 12.345 * 40 / 50 = 9.876 -> 10: segments 0..10
    // The labels are quarters of the 50 V range.
    QCOMPARE(s.barLabels, (std::array<QString, 4>{"12.5", "25", "37.5", "50"}));
    QCOMPARE(s.minText, QStringLiteral("-12.345"));
    QCOMPARE(s.maxText, QStringLiteral("-12.345"));

    QCOMPARE(rig.table.countCaption, QStringLiteral("1"));
    QCOMPARE(rig.table.rows.size(), std::size_t(1));
    const auto &row = rig.table.rows.front().cells;
    QCOMPARE(row[0], QStringLiteral("1"));
    QCOMPARE(row[1], QStringLiteral("DC Spannung"));
    QCOMPARE(row[2], QStringLiteral("-12.345"));
    QCOMPARE(row[3], QStringLiteral("V"));
    QCOMPARE(row[4], QStringLiteral("14.05.2012\\07:03:31"));

    const ReadingRecord &r = rig.vars.log[1];
    QCOMPARE(r.nr, 1);
    // The log keeps the numeric value as well as its display text.
    QCOMPARE(r.value, -(12345 * 0.001));
    QCOMPARE(r.funcName, QStringLiteral("DC Spannung"));
    QCOMPARE(r.unit, QStringLiteral("V"));
    QCOMPARE(r.valueText, QStringLiteral("-12.345"));
    QCOMPARE(r.stamp, QStringLiteral("14.05.2012\\07:03:31"));

    QCOMPARE(rig.vars.pageFirst, 1);
    QCOMPARE(rig.vars.pagePoints, 1);
    // Order per reading: store, readout, then the chart relabels to the page start and redraws.
    QCOMPARE(
        rig.log.calls, (QStringList{"stored 1", "readout", "chart relabel 1", "chart redraw"}));
}

void TestReadingPipeline::strayBytesBeforeAPauseAreDropped()
{
    Rig rig;
    // Noise, then a quiet line, then a whole frame: the frame is taken whole once the
    // pause after it shows that it is.
    rig.comm.deliver("\x55\xAA\x01", 1000);
    // Times are in milliseconds. The frame comes 100 ms after the noise but is not logged until
    // the idle line at 1150.
    rig.comm.deliver(microfarads(4321), 1100);
    QCOMPARE(rig.vars.recordCount, 0);
    rig.comm.lineIdle(1150);
    QCOMPARE(rig.vars.recordCount, 1);
    QCOMPARE(rig.vars.log[1].valueText, QStringLiteral("04321"));

    // A frame arriving in pieces within its own timing is one frame.
    rig.comm.deliver(microfarads(1111).left(3), 2000);
    rig.comm.deliver(microfarads(1111).mid(3), 2012);
    rig.comm.lineIdle(2060);
    QCOMPARE(rig.vars.recordCount, 2);
    QCOMPARE(rig.vars.log[2].valueText, QStringLiteral("01111"));

    // Stray bytes right before a frame, without a pause: the frame ends where the bytes
    // end, and the bytes before it are dropped.
    rig.comm.deliver("\x01\x02\x03", 3000);
    rig.comm.deliver(microfarads(2222), 3005);
    rig.comm.lineIdle(3060);
    QCOMPARE(rig.vars.recordCount, 3);
    QCOMPARE(rig.vars.log[3].valueText, QStringLiteral("02222"));
    QCOMPARE(rig.comm.InBufferCount(), 0);
    // Sets the rig's time to that of the last idle line before a plain send.
    rig.now = 3060;
    rig.send(microfarads(3333));
    QCOMPARE(rig.vars.log[4].valueText, QStringLiteral("03333"));
}

void TestReadingPipeline::barGraph_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<int>("barLit");
    // barLit counts segments 0..k, so it is k rounded plus one. k = count / 100 * 40 / 100, and
    // halves go to the even neighbour: 125 gives k 0.5, so 0 and 1 lit; 625 gives k 2.5, so 2 and
    // 3 lit.
    QTest::newRow("zero lights segment 0") << 0 << false << 1;
    QTest::newRow("k 0.5 rounds to 0") << 125 << false << 1;
    QTest::newRow("k 1.5 rounds to 2") << 375 << false << 3;
    QTest::newRow("k 2.5 rounds to 2") << 625 << false << 3;
    // 50.00 % negative gives k = -20, and 21 segments are lit, the same number as for +20.
    QTest::newRow("negative k -20") << 5000 << true << 21;
    // 100.00 % gives k = 40, so all 41 segments are lit.
    QTest::newRow("full scale lights all") << 10000 << false << 41;
}

void TestReadingPipeline::barGraph()
{
    QFETCH(int, count);
    QFETCH(bool, negative);
    Rig rig;
    rig.send(duty(count, negative));
    QTEST(rig.readout.barLit, "barLit");
    // Beyond full scale (k = 41.2) the bar keeps what it showed.
    rig.send(duty(10300));
    QTEST(rig.readout.barLit, "barLit");
    QCOMPARE(rig.readout.valueText, QStringLiteral("103.00"));
}

void TestReadingPipeline::negativeZeroShowsNoMinusMark()
{
    Rig rig;
    rig.send(duty(0, true));
    // The text keeps its minus, but no minus mark is shown for zero.
    QCOMPARE(rig.readout.valueText, QStringLiteral("-000.00"));
    QVERIFY(!rig.readout.negativeShown);
}

void TestReadingPipeline::extremesAfterReset()
{
    Rig rig;
    rig.send(microfarads(100));
    // With extremes and their texts reset, the next reading becomes both the minimum and the
    // maximum.
    rig.extremes.reset();
    rig.readout.minText = rig.readout.maxText = QStringLiteral("0");
    rig.send(microfarads(4));
    QCOMPARE(rig.readout.minText, QStringLiteral("00004"));
    QCOMPARE(rig.readout.maxText, QStringLiteral("00004"));
    for (int v : {5, 3, 7})
        rig.send(microfarads(v));
    QCOMPARE(rig.readout.minText, QStringLiteral("00003"));
    QCOMPARE(rig.readout.maxText, QStringLiteral("00007"));
    QCOMPARE(rig.extremes.varmin, 3.0);
    QCOMPARE(rig.extremes.varmax, 7.0);
}

void TestReadingPipeline::extremeOfExactly50000IsARealValue()
{
    Rig rig;
    // 50000 counts as a maximum like any other value.
    rig.send(microfarads(50000));
    rig.send(microfarads(10));
    QCOMPARE(rig.readout.maxText, QStringLiteral("50000"));
    QCOMPARE(rig.readout.minText, QStringLiteral("00010"));
}

void TestReadingPipeline::overloadBecomesExtremeText()
{
    Rig rig;
    rig.send(meterFrame(1, 2, 0, {0, 1, 0, 0, 0})); // 1.000 V
    // An overload frame shows ".OL" wherever its value would go, and that text becomes the
    // maximum.
    rig.send(meterFrame(1, 0x22, 0, {0, 5, 0, 0, 0})); // overload, value 5
    QCOMPARE(rig.readout.valueText, QStringLiteral(".OL"));
    QCOMPARE(rig.readout.maxText, QStringLiteral(".OL"));
    QCOMPARE(rig.vars.log[2].valueText, QStringLiteral(".OL"));
    // rows.front() is the newest row.
    QCOMPARE(rig.table.rows.front().cells[2], QStringLiteral(".OL"));
}

void TestReadingPipeline::unknownReadingIsLoggedWithoutTexts()
{
    Rig rig;
    // Function 22 is unknown. The log keeps only the digits, the readout shows "Gerät" as the
    // unit, and the extremes stay empty.
    rig.send(meterFrame(1, 22, 0, {0, 0, 0, 4, 2}));
    QCOMPARE(rig.vars.log[1].funcName, QString());
    QCOMPARE(rig.vars.log[1].unit, QString());
    QCOMPARE(rig.vars.log[1].valueText, QStringLiteral("00042"));
    QCOMPARE(rig.readout.unit, QStringLiteral("Gerät"));
    QVERIFY(rig.table.rows.front().cells[1].isEmpty());
    QVERIFY(rig.table.rows.front().cells[3].isEmpty());
    QVERIFY(rig.extremes.empty); // no measurement anyone can name

    rig.send(meterFrame(1, 2, 0, {0, 1, 0, 0, 0}));
    // A second unknown code follows a known DC volts reading.
    rig.send(meterFrame(1, 30, 0, {0, 0, 0, 4, 2}));
    // The readout keeps the texts of the reading before; the log does not take them.
    QCOMPARE(rig.readout.funcName, QStringLiteral("DC Spannung"));
    QCOMPARE(rig.readout.rangeText, QStringLiteral("50.000V"));
    QCOMPARE(rig.vars.log[3].funcName, QString());
    QCOMPARE(rig.vars.log[3].unit, QString());
    QVERIFY(rig.table.rows.front().cells[1].isEmpty());
    // An unknown reading's bar is scaled to 40, whatever range came before.
    QCOMPARE(rig.readout.barLabels[3], QStringLiteral("40")); // scaled to 40
    // Its value, 42, beats no extreme of the volts around it.
    QCOMPARE(rig.readout.maxText, QStringLiteral("01.000"));
    QCOMPARE(rig.extremes.varmax, 1.0);
    QCOMPARE(rig.readout.valueText, QStringLiteral("00042"));
}

void TestReadingPipeline::unknownRangeIsLoggedWithoutTexts()
{
    Rig rig;
    // The function is known but range 7 is not. The readout names the function, uses "Gerät" as
    // the unit and hides AC/DC, while the log gets no texts.
    rig.send(meterFrame(2, 7, 0, {0, 1, 2, 3, 4}));
    QCOMPARE(rig.vars.log[1].funcName, QString());
    QCOMPARE(rig.vars.log[1].unit, QString());
    QCOMPARE(rig.readout.funcName, QStringLiteral("Frequenz"));
    QCOMPARE(rig.readout.unit, QStringLiteral("Gerät"));
    QVERIFY(!rig.readout.acdcShown);
    QVERIFY(rig.table.rows.front().cells[1].isEmpty());
    QVERIFY(rig.table.rows.front().cells[3].isEmpty());
    QCOMPARE(rig.table.rows.front().cells[2], QStringLiteral("01234"));
}

void TestReadingPipeline::digitAboveNineIsNoReading()
{
    Rig rig;
    rig.send(microfarads(7));
    const ReadoutState before = rig.readout;
    rig.log.calls.clear();
    // 1 2 A 4 5 would read 12.456 on the display but 123.456 as a number.
    rig.comm.present(meterFrame(2, 2, 0, {1, 2, 10, 4, 5}));
    // The whole frame is rejected, and nothing is stored or redrawn.
    QCOMPARE(rig.vars.recordCount, 1);
    QVERIFY(rig.log.calls.isEmpty());
    QCOMPARE(rig.readout.valueText, before.valueText);
    QCOMPARE(rig.comm.InBufferCount(), 0);
    rig.send(microfarads(8));
    // The rejected frame took no record number.
    QCOMPARE(rig.vars.recordCount, 2); // no record number was used up
    QCOMPARE(rig.vars.log[2].valueText, QStringLiteral("00008"));
}

void TestReadingPipeline::browsingLeavesThePage()
{
    Rig rig;
    // 150 readings put the live page at 101. The window is then moved to page 1 as if the user
    // were browsing.
    for (int i = 0; i < 150; ++i)
        rig.send(microfarads(i));
    rig.vars.browsing = true;
    rig.vars.pageFirst = 1;
    rig.vars.pagePoints = 100;
    rig.log.calls.clear();
    rig.send(microfarads(7));
    QCOMPARE(rig.vars.recordCount, 151);
    QCOMPARE(rig.vars.pageFirst, 1);
    QCOMPARE(rig.vars.pagePoints, 100);
    // While browsing, a new reading is stored and shown in the readout, but no chart is relabelled
    // or redrawn and the window stays.
    QCOMPARE(rig.log.calls, (QStringList{"stored 151", "readout"}));
    QCOMPARE(rig.table.rows.size(), std::size_t(151));
}

void TestReadingPipeline::graphWindowFollowsWhenOpen()
{
    Rig rig;
    // The second chart follows the same page, and KeepPicture is passed as its clear mode.
    rig.graphChart.follow(rig.page, rig.vars, RecordingChart::OnClear::KeepPicture);
    for (int i = 0; i < 101; ++i)
        rig.send(microfarads(i));
    // Reading 101 starts the second page, and both charts relabel and redraw, the main chart
    // first.
    QCOMPARE(rig.vars.pageFirst, 101);
    QCOMPARE(rig.log.calls.mid(rig.log.calls.size() - 4),
        (QStringList{"chart relabel 101", "chart redraw", "graph relabel 101", "graph redraw"}));
}

void TestReadingPipeline::modalDialogBlocksLogging()
{
    Rig rig;
    {
        // While the scope is open, frames are taken off the buffer and thrown away.
        ModalGate::Scope dialog(rig.modal);
        rig.send(microfarads(1));
        QCOMPARE(rig.vars.recordCount, 0);
        QCOMPARE(rig.comm.InBufferCount(), 0);
    }
    // Once the scope is gone, logging goes on with the next record number.
    rig.send(microfarads(2));
    QCOMPARE(rig.vars.recordCount, 1);
    QCOMPARE(rig.vars.log[1].valueText, QStringLiteral("00002"));
}

void TestReadingPipeline::limitRunsAfterTheLastRecordIsDrawn()
{
    Rig rig;
    // One short of full.
    rig.vars.recordCount = ReadingLog::capacity - 1;
    rig.limit.onRun
        = [&] { rig.log.calls << QStringLiteral("limit at %1").arg(rig.vars.recordCount); };
    rig.send(microfarads(9));
    QCOMPARE(rig.limit.runs, 1);
    QCOMPARE(rig.vars.log[50000].valueText, QStringLiteral("00009"));
    QCOMPARE(rig.log.calls,
        (QStringList{
            "stored 50000", "readout", "chart relabel 49901", "chart redraw", "limit at 50000"}));
    // A full log drops frames without asking again.
    rig.send(microfarads(10));
    // A full log drops the frame and does not run the flow again.
    QCOMPARE(rig.limit.runs, 1);
    QCOMPARE(rig.vars.recordCount, 50000);
    QCOMPARE(rig.comm.InBufferCount(), 0);
}

void TestReadingPipeline::stampIsTheReceptionTime_data()
{
    // The clock reading when the frame is processed.
    QTest::addColumn<QDateTime>("taken");
    // How long ago the frame arrived.
    QTest::addColumn<int>("ageMs");
    // The expected stamp is the clock minus the frame's age, cut to whole seconds.
    QTest::addColumn<QString>("stamp");
    const QDate day(2012, 5, 14);
    QTest::newRow("at once") << QDateTime(day, QTime(7, 3, 31, 500)) << 0 << "14.05.2012\\07:03:31";
    // 07:03:31.500 - 1200 ms = 07:03:30.300, so the stamp is 07:03:30.
    QTest::newRow("a second late")
        << QDateTime(day, QTime(7, 3, 31, 500)) << 1200 << "14.05.2012\\07:03:30";
    QTest::newRow("across the hour")
        << QDateTime(day, QTime(8, 0, 0, 100)) << 300 << "14.05.2012\\07:59:59";
    // 00:00:00.200 on the next day - 500 ms falls on 14.05 at 23:59:59.700.
    QTest::newRow("across midnight")
        << QDateTime(day.addDays(1), QTime(0, 0, 0, 200)) << 500 << "14.05.2012\\23:59:59";
}

void TestReadingPipeline::stampIsTheReceptionTime()
{
    QFETCH(QDateTime, taken);
    QFETCH(int, ageMs);
    Rig rig;
    rig.clock.current = taken;
    rig.comm.frameAge = ageMs;
    rig.send(microfarads(1));
    QTEST(rig.vars.log[1].stamp, "stamp");
}

QTEST_GUILESS_MAIN(TestReadingPipeline)
#include "tst_readingpipeline.moc"
