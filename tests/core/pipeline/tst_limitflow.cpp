// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedialogs.h"
#include "fakeserialcomm.h"
#include "logfixture.h"
#include "pipelinerig.h"
#include "recordingviews.h"
#include "testframes.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/limitflow.h"
#include "core/pipeline/readingpipeline.h"
#include "core/time/localeforms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The pipeline with the limit flow, and a log one reading short of full.
struct Rig : PipelineRig {
    // Returns the queued file names; with none queued it cancels.
    FakeFileDialog dialog;
    // Returns the queued yes/no answers and records every text it shows.
    FakeMessageBox messages;
    CallLog log;
    // Table, readout and chart all write to the one call log, so their order can be checked.
    RecordingTable table{log, vars};
    RecordingReadout readoutView{log};
    RecordingChart chart{log, QStringLiteral("chart")};
    // Built on the rig's own partners. The resync callback writes the serial threshold at the
    // moment it runs, which shows whether reception was turned off when the log was reset.
    LogLimitFlow limit{
        {vars, clock, forms, messages, dialog, table, page, comm, [this] {
             log.calls << QStringLiteral("resync with threshold %1").arg(comm.RThreshold());
         }}};

    Rig()
    {
        // The limit flow comes after the table and readout, so it runs once the reading is stored
        // and shown.
        pipeline.setViews({&table, &readoutView, &limit});
        chart.follow(page, vars);
        const QString func = QStringLiteral("Kapazitaet");
        const QString unit = QStringLiteral("uF");
        const QString stamp = QStringLiteral("14.05.2012\\07:03:31");
        // Records 1 to capacity - 1 are filled straight into the log, so the next frame is the
        // last one that fits. The checks below take capacity to be 50000.
        for (int i = 1; i < ReadingLog::capacity; ++i)
            addRecord(vars, func, QStringLiteral("00001"), unit, stamp, 1);
        // addRecord goes past the views, so the table's caption and rows are set by hand to match
        // the log.
        table.countCaption = QString::number(vars.recordCount);
        table.rows.resize(std::size_t(vars.recordCount));
    }
};

} // namespace

class TestLimitFlow : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestLimitFlow::answers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("fileName"); // "" cancels the dialog
    QTest::addColumn<bool>("reset");
    // "No" empties the log without saving. A saved file empties it as well. A cancelled dialog or
    // a failed write keeps it.
    QTest::newRow("No") << false << "" << true;
    QTest::newRow("Yes and a name") << true << "report.txt" << true;
    QTest::newRow("Yes and cancel") << true << "" << false;
    // The subdirectory does not exist in the temporary directory, so the file cannot be opened for
    // writing.
    QTest::newRow("Yes and a file that cannot be written") << true << "missing/report.txt" << false;
}

void TestLimitFlow::answers()
{
    QFETCH(bool, yes);
    QFETCH(QString, fileName);
    QFETCH(bool, reset);
    Rig rig;
    QTemporaryDir dir;
    // With no name queued, the dialog answers with a cancel.
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    rig.messages.answers << yes;
    if (!path.isEmpty())
        rig.dialog.answers << path;

    // What the user sees while asked.
    QStringList callsBeforeQuestion;
    int countAtQuestion = 0;
    QString valueAtQuestion;
    // Runs while a message box is open. Only the first opening takes the snapshot. Clearing the
    // calls leaves in the log only what follows the question.
    rig.messages.whileOpen = [&] {
        if (!callsBeforeQuestion.isEmpty())
            return; // a later notice
        callsBeforeQuestion = rig.log.calls;
        countAtQuestion = rig.vars.recordCount;
        // Records are numbered from 1, so index capacity is the last record.
        valueAtQuestion = rig.vars.log[ReadingLog::capacity].valueText;
        rig.log.calls.clear();
    };

    // This reading fills the log.
    rig.send(microfarads(4711));

    QCOMPARE(rig.messages.asked.value(0), QStringLiteral("Bitte abspeichern!"));
    // The reading is stored and drawn before the question. The live page starts at 50000 - 100 + 1
    // = 49901.
    QCOMPARE(callsBeforeQuestion,
        (QStringList{"stored 50000", "readout", "chart relabel 49901", "chart redraw"}));
    QCOMPARE(countAtQuestion, 50000);
    QCOMPARE(valueAtQuestion, QStringLiteral("04711"));
    QCOMPARE(rig.dialog.titles.size(), yes ? 1 : 0);

    if (fileName == QLatin1String("report.txt")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Two header lines and 50000 record lines. The final newline leaves an empty piece after
        // the split.
        QCOMPARE(lines.size(), 2 + 50000 + 1); // the last line end leaves an empty piece
        QVERIFY(lines[0].startsWith("Kalvendo Report14.05.2012"));
        QVERIFY(lines[50001].startsWith(" 50000 Kapazitaet04711uF"));
    }
    if (fileName.startsWith(QLatin1String("missing"))) {
        // A failed write is followed by a second message that says the log was not saved.
        QCOMPARE(rig.messages.asked.size(), 2);
        QVERIFY(rig.messages.asked[1].contains(QStringLiteral("nicht gespeichert")));
    }

    if (reset) {
        // The reset redraws the chart, resets the readout and the count, and then resyncs with
        // reception off (threshold 0).
        QCOMPARE(rig.log.calls,
            (QStringList{"chart redraw", "reset FUN", "count 0", "resync with threshold 0"}));
        QCOMPARE(rig.vars.recordCount, 0);
        QVERIFY(!rig.vars.browsing);
        QCOMPARE(rig.vars.pageFirst, 49901); // until the next reading
        // The readout still shows the last reading after the log is emptied.
        QCOMPARE(rig.readout.valueText, QStringLiteral("04711"));

        // Once the line is quiet the resynchronisation turns reception on again.
        rig.comm.setRThreshold(8);
        rig.send(microfarads(5));
        QCOMPARE(rig.vars.recordCount, 1);
        QCOMPARE(rig.table.countCaption, QStringLiteral("1"));
        QCOMPARE(rig.table.rows.front().cells[0], QStringLiteral("1"));
        QCOMPARE(rig.vars.pageFirst, 1);
        QCOMPARE(rig.vars.pagePoints, 1);
    } else {
        QVERIFY(rig.log.calls.isEmpty());
        QCOMPARE(rig.vars.recordCount, 50000);
        QCOMPARE(rig.table.countCaption, QStringLiteral("50000"));
        // The resync never ran, so reception keeps its threshold of 8.
        QCOMPARE(rig.comm.RThreshold(), 8);

        // Reception stays on, but every frame finds the log full and is dropped, without
        // another question; the first dropped frame tells the user why logging stopped,
        // once for this filling.
        const int asked = int(rig.messages.asked.size());
        rig.send(microfarads(6));
        rig.send(microfarads(7));
        QCOMPARE(rig.vars.recordCount, 50000);
        QCOMPARE(rig.vars.log[50000].valueText, QStringLiteral("04711"));
        QCOMPARE(rig.table.rows.size(), std::size_t(50000));
        // Two dropped frames give only one notice.
        QCOMPARE(rig.messages.asked.size(), asked + 1);
        QVERIFY(rig.messages.asked.last().startsWith(QStringLiteral("Das Protokoll ist voll")));
        QVERIFY(rig.messages.asked.last().contains(QStringLiteral("„Neu“")));

        QVERIFY(rig.log.calls.isEmpty());
        // Dropped frames are still taken off the input buffer.
        QCOMPARE(rig.comm.InBufferCount(), 0);

        // Emptied by "new" and filled again: the next filling tells again.
        rig.vars.clearLog();
        rig.send(microfarads(8));
        QCOMPARE(rig.vars.recordCount, 1);
        // Marks the log full again without sending 50000 frames. The next two frames are dropped
        // and raise the number of messages by one.
        rig.vars.recordCount = ReadingLog::capacity;
        rig.send(microfarads(9));
        rig.send(microfarads(9));
        QCOMPARE(rig.messages.asked.size(), asked + 2);
    }
}

QTEST_GUILESS_MAIN(TestLimitFlow)
#include "tst_limitflow.moc"
