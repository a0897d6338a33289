// SPDX-License-Identifier: GPL-3.0-or-later
#include "formcontrols.h"
#include "mainrig.h"

#include "platform/gui/picturebutton.h"
#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"
#include "ui/shell/portbox.h"
#include "ui/table/dataform.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each slot builds its own MainRig, so no state carries over between tests; each slot ending in
// _data feeds its rows to the slot of the same name without the suffix.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void windowShape();
    void startUp_data();
    void startUp();
    void noBridgeIsOfflineWithoutMessage();
    void bridgeThatCannotBeOpened();
    void readingsReachReadoutAndTable();
    void unloadQuestion_data();
    void unloadQuestion();
    void unloadAsksAgainAfterAFailedSave();
    void stripIsOfflineWhileTheExitQuestionIsUp();
};

// Checks the window's fixed frame and how the three panels tile it before any reading arrives.
void TestMainForm::windowShape()
{
    MainRig rig;
    MainForm &form = rig.load();
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvendo"));
    // 938 = 500 + 438 and 640 = 40 + 600: the strip, the readout and the table cover the window
    // exactly, as the geometry checks below confirm.
    QCOMPARE(form.size(), QSize(938, 640));
    // Equal minimum and maximum sizes keep the user from resizing the window; together with the
    // missing maximize hint, only minimizing is left.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.connectForm()->geometry(), QRect(0, 0, 938, 40));
    QCOMPARE(form.showForm()->geometry(), QRect(0, 40, 500, 600));
    QCOMPARE(form.dataForm()->geometry(), QRect(500, 40, 438, 600));
    QVERIFY(!form.windowIcon().isNull());
    // Before the first reading the extremes are empty, with varmax at 50000.
    QVERIFY(form.extremes.empty);
    QCOMPARE(form.extremes.varmax, 50000.0);
}

// A COMn name opens /dev/ttyUSB(n-1) and sets CommPort to n, so COM12 gives /dev/ttyUSB11 and 12.
// A name without COM opens that device itself, with /dev/ put in front of a bare name, and
// CommPort stays at 3.
void TestMainForm::startUp_data()
{
    QTest::addColumn<QString>("bridge");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("commPort");
    QTest::newRow("COM4") << "COM4"
                          << "/dev/ttyUSB3" << 4;
    QTest::newRow("COM12") << "COM12"
                           << "/dev/ttyUSB11" << 12;
    QTest::newRow("no COM name: the device itself") << "/dev/ttyUSB17"
                                                    << "/dev/ttyUSB17" << 3;
    QTest::newRow("a bare device name, as --port gives it") << "ttyUSB0"
                                                            << "/dev/ttyUSB0" << 3;
}

// With a bridge at load, the port is opened once on the mapped device. The connect button is
// disabled and not blinking, and only Timer1 runs until its first tick shows ONLINE.
void TestMainForm::startUp()
{
    QFETCH(QString, bridge);
    QFETCH(QString, device);
    MainRig rig;
    rig.portMap.bridge = bridge;
    MainForm &form = rig.load();
    QTEST(rig.comm.CommPort(), "commPort");
    QCOMPARE(rig.comm.opened, QStringList{device});
    ConnectForm *strip = form.connectForm();
    QCOMPARE(control<PortBox>(strip, "Combo1")->currentText(), bridge);
    QVERIFY(!control<PictureButton>(strip, "btn_conn")->isEnabled());
    QVERIFY(!control<QTimer>(strip, "btn_connTimer")->isActive());
    QVERIFY(control<QTimer>(strip, "Timer1")->isActive());
    QVERIFY(rig.messages.asked.isEmpty());
    // The tick is called directly rather than waited for, so the test does not depend on the
    // timer's interval.
    strip->Timer1_Timer();
    QVERIFY(!control<QLabel>(strip, "Label1(1)")->isHidden());
    QVERIFY(rig.readout.online);
}

// No bridge set means nothing is opened and nothing is asked. The strip falls back to COM3 and
// blinks its connect button.
void TestMainForm::noBridgeIsOfflineWithoutMessage()
{
    MainRig rig;
    MainForm &form = rig.load();
    QVERIFY(rig.comm.opened.isEmpty());
    QVERIFY(rig.messages.asked.isEmpty());
    QCOMPARE(control<PortBox>(form.connectForm(), "Combo1")->currentText(), QStringLiteral("COM3"));
    QVERIFY(control<QTimer>(form.connectForm(), "btn_connTimer")->isActive());
    QVERIFY(!control<QLabel>(form.showForm(), "Label5")->isHidden()); // the readout's OFFLINE
}

// A refused open gives exactly one message naming the group to join. It leaves the port closed and
// the connect button enabled and blinking, and Timer1 is never started.
void TestMainForm::bridgeThatCannotBeOpened()
{
    MainRig rig;
    rig.portMap.bridge = QStringLiteral("COM1");
    // COM1 maps to /dev/ttyUSB0 by the rule in startUp_data (COM4 gives /dev/ttyUSB3), so this
    // refusal hits the open that load attempts.
    rig.comm.refusals.insert("/dev/ttyUSB0", SerialComm::OpenError::PermissionDenied);
    MainForm &form = rig.load();
    QCOMPARE(rig.messages.asked.size(), 1);
    QVERIFY(rig.messages.asked.first().startsWith("port error!\n"));
    QVERIFY(rig.messages.asked.first().contains("dialout"));
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(control<PictureButton>(form.connectForm(), "btn_conn")->isEnabled());
    QVERIFY(control<QTimer>(form.connectForm(), "btn_connTimer")->isActive());
    QVERIFY(!control<QTimer>(form.connectForm(), "Timer1")->isActive());
}

// One frame after the tick must reach the readout and the table panel alike.
void TestMainForm::readingsReachReadoutAndTable()
{
    MainRig rig;
    rig.portMap.bridge = QStringLiteral("COM1");
    MainForm &form = rig.load();
    form.connectForm()->Timer1_Timer();
    rig.send(meterFrame(1, 2, 0x20, {1, 2, 3, 4, 5}));
    QCOMPARE(rig.vars.recordCount, 1);
    ShowForm *show = form.showForm();
    QCOMPARE(control<QLabel>(show, "Label4")->text(), QStringLiteral("-12.345"));
    QCOMPARE(control<QLabel>(show, "Label3")->text(), QStringLiteral("V"));
    QCOMPARE(control<QLabel>(show, "rangelabel")->text(), QStringLiteral("50.000V"));
    QCOMPARE(control<QLabel>(show, "Label2")->text(), QStringLiteral("DC Spannung"));
    QVERIFY(!control<QLabel>(show, "Label16")->isHidden());
    QCOMPARE(control<QLabel>(show, "Label16")->text(), QStringLiteral("DC"));
    // With one reading, MIN and MAX both hold that reading.
    QCOMPARE(control<QLineEdit>(show, "TextMIN")->text(), QStringLiteral("-12.345"));
    QCOMPARE(control<QLineEdit>(show, "TextMAX")->text(), QStringLiteral("-12.345"));
    QVERIFY(show->isMinusMarkShown());
    QVERIFY(show->isSegmentLit(10));
    QVERIFY(!show->isSegmentLit(11));
    QCOMPARE(control<QLabel>(form.dataForm(), "Label4")->text(), QStringLiteral("1"));
}

// records is the number of frames sent before closing. answers are the queued replies to the
// question. chooseName says whether the file dialog gives a name, and the last three columns are
// the expected outcome.
void TestMainForm::unloadQuestion_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("chooseName");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("bySignal"); // a logout or a stop from the system
    QTest::newRow("empty log asks nothing") << 0 << QList<bool>{} << false << 0 << false << false;
    QTest::newRow("No writes nothing") << 2 << QList<bool>{false} << false << 1 << false << false;
    QTest::newRow("Yes then cancel") << 2 << QList<bool>{true} << false << 1 << false << false;
    QTest::newRow("Yes and a name") << 2 << QList<bool>{true} << true << 1 << true << false;
    QTest::newRow("a signal closes without asking")
        << 2 << QList<bool>{true} << true << 0 << false << true;
}

// Whether closed normally or by a signal, the port must end up closed. The question is asked only
// for a non-empty log and not on a signal.
void TestMainForm::unloadQuestion()
{
    QFETCH(int, records);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, chooseName);
    QFETCH(bool, bySignal);
    QTemporaryDir dir;
    MainRig rig;
    rig.portMap.bridge = QStringLiteral("COM1");
    MainForm &form = rig.load();
    form.connectForm()->Timer1_Timer();
    // The last digit differs per frame, so each record is distinct.
    for (int i = 0; i < records; ++i)
        rig.send(meterFrame(1, 2, 0, {0, 0, 0, 0, i}));
    rig.messages.answers = answers;
    const QString file = dir.filePath("exit.txt");
    // Without a queued name the "Yes then cancel" row expects no file, so the save stops after the
    // dialog.
    if (chooseName)
        rig.mainDialog.answers = {file};
    if (bySignal)
        form.endForSignal();
    else
        form.close();
    QVERIFY(!rig.comm.PortOpen());
    QTEST(int(rig.messages.asked.size()), "questions");
    if (!rig.messages.asked.isEmpty())
        QCOMPARE(rig.messages.asked.first(), QStringLiteral("Möchten Sie abspeichern?"));
    QTEST(QFile::exists(file), "written");
    if (QFile::exists(file)) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The report's date and time come from the rig's clock, not from the wall clock.
        QVERIFY(f.readAll().startsWith("Kalvendo Report14.05.201207:03:31\r\n\r\n 1 DC Spannung"));
    }
    QVERIFY(rig.dataDialog.titles.isEmpty()); // the exit uses the main window's dialog
}

// Checks the strip's state at the moment the exit question is shown, through the message box's
// whileOpen hook.
void TestMainForm::stripIsOfflineWhileTheExitQuestionIsUp()
{
    MainRig rig;
    rig.portMap.bridge = QStringLiteral("COM1");
    MainForm &form = rig.load();
    ConnectForm *strip = form.connectForm();
    strip->Timer1_Timer();
    rig.send(meterFrame(1, 2, 0, {0, 0, 0, 0, 1}));
    bool asked = false;
    rig.messages.whileOpen = [&] {
        asked = true;
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(!control<QLabel>(strip, "Label1(0)")->isHidden()); // OFFLINE
        QVERIFY(control<QLabel>(strip, "Label1(1)")->isHidden());
        const QLabel *link = control<QLabel>(strip, "Image3(0)");
        QCOMPARE(link->property("pictureIndex").toInt(), 1); // the red signs
        const QLabel *readoutOffline = control<QLabel>(form.showForm(), "Label5");
        QVERIFY(!readoutOffline->isHidden()); // the readout's large OFFLINE
        // Nothing invites a new connection.
        QVERIFY(!control<QTimer>(strip, "btn_connTimer")->isActive());
        QVERIFY(!control<QTimer>(strip, "reconnectTimer")->isActive());
        QVERIFY(!control<QTimer>(strip, "Timer1")->isActive());
    };
    form.close();
    QVERIFY(asked);
}

// A failed save must not end the exit silently: a notice follows, then the question is asked
// again.
void TestMainForm::unloadAsksAgainAfterAFailedSave()
{
    QTemporaryDir dir;
    MainRig rig;
    rig.portMap.bridge = QStringLiteral("COM1");
    MainForm &form = rig.load();
    form.connectForm()->Timer1_Timer();
    rig.send(meterFrame(1, 2, 0, {0, 0, 0, 0, 1}));
    rig.messages.answers = {true, true};
    // The first name lies in a subdirectory that the temporary directory does not contain, so
    // writing it fails; the second name succeeds.
    rig.mainDialog.answers = {dir.filePath("missing/exit.txt"), dir.filePath("exit.txt")};
    form.close();
    // Three messages here: the question, the failure notice, then the question again.
    QCOMPARE(rig.messages.asked.size(), 3); // question, failure notice, question again
    QVERIFY(rig.messages.asked.at(1).startsWith("Die Datei konnte nicht gespeichert werden"));
    QVERIFY(QFile::exists(dir.filePath("exit.txt")));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
