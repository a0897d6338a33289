// SPDX-License-Identifier: GPL-3.0-or-later
#include "formcontrols.h"
#include "mainrig.h"

#include "platform/gui/picturebutton.h"
#include "platform/serial/openerror.h"
#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"
#include "ui/shell/portbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Reads the dynamic property "pictureIndex"; if a widget never had it set, the invalid QVariant
// converts to 0, so 0 here means "no picture chosen".
int pictureOf(const QWidget *w)
{
    return w->property("pictureIndex").toInt();
}

// Uses isHidden rather than isVisible because most tests never show the form window; isVisible
// would be false for every label while its window is hidden, but isHidden reflects only the
// widget's own explicit hide or show.
bool shown(const QWidget *w)
{
    return !w->isHidden();
}

// The strip after start-up without a bridge: offline, the user connects by hand.
struct Strip : MainRig {
    // Points into the loaded form; set only after load() has run, so it is null only inside the
    // constructor.
    ConnectForm *strip = nullptr;
    Strip()
    {
        // Start-up runs first; the strip is looked up afterwards.
        load();
        strip = form->connectForm();
    }
    // Stands in for typing into the box and pressing the button. setEditText sets the text without
    // choosing a list item, so names outside the list such as "/dev/pts/42", and the empty string,
    // reach the connect code as typed.
    void connectTo(const QString &name)
    {
        control<PortBox>(strip, "Combo1")->setEditText(name);
        strip->btn_conn_Click();
    }
    // Online needs both conditions: Label1(1) shown and Label1(0) hidden. Checking only one label
    // would miss a state where both labels show at once.
    bool online() const
    {
        return shown(control<QLabel>(strip, "Label1(1)"))
            && !shown(control<QLabel>(strip, "Label1(0)"));
    }
};

} // namespace

// QtTest runs each private slot as a test in declaration order; a slot named X_data supplies the
// rows for slot X, which then runs once per row.
class TestConnectForm : public QObject {
    Q_OBJECT
private slots:
    void afterLoad();
    void buttonBlinks();
    void connectThenQuietLineGoesOnline();
    void busyLineStaysConnected();
    void probeFailureSaysWhy_data();
    void probeFailureSaysWhy();
    void openFailureAfterProbeStaysOffline();
    void typedDeviceIsOpenedAsTyped();
    void emptyPortBoxProbesNothing();
    void pickFromListClosesPort();
    void onlyADeliberatePickClosesThePort_data();
    void onlyADeliberatePickClosesThePort();
    void enterInPortBoxConnects();
    void resyncWithClosedPortStops();
    void lostDeviceGoesOfflineKeepingTheLog();
    void lostDeviceReconnectsWhenBack();
    void bridgeBackOnAnotherNumberIsReconnected();
    void anotherBridgeIsNotTaken_data();
    void anotherBridgeIsNotTaken();
    void lostPseudoTerminalIsNotWatched();
    void userClosedPortIsNotWatched();
    void permissionAdvice_data();
    void permissionAdvice();
};

// Start-up without a bridge: the box lists COM1 to COM16 and selects COM3. NoInsert keeps typed
// names out of the list. The offline label shows, every link picture is 1, and the button blinks
// on a 500 ms timer. The resync timer Timer1 is idle and no message has been asked.
void TestConnectForm::afterLoad()
{
    Strip s;
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->count(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(
            control<PortBox>(s.strip, "Combo1")->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->currentText(), QStringLiteral("COM3"));
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->insertPolicy(), QComboBox::NoInsert);
    QVERIFY(shown(control<QLabel>(s.strip, "Label1(0)")));
    QVERIFY(!shown(control<QLabel>(s.strip, "Label1(1)")));
    for (QLabel *link : controls<QLabel>(s.strip, "Image3"))
        QCOMPARE(pictureOf(link), 1);
    QVERIFY(control<QTimer>(s.strip, "btn_connTimer")->isActive());
    QCOMPARE(control<QTimer>(s.strip, "btn_connTimer")->interval(), 500);
    QVERIFY(!control<QTimer>(s.strip, "Timer1")->isActive());
    // The strip fills a 938 by 40 area at the form's origin.
    QCOMPARE(s.strip->geometry(), QRect(0, 0, 938, 40));
    QVERIFY(s.messages.asked.isEmpty());
}

void TestConnectForm::buttonBlinks()
{
    Strip s;
    QList<int> seen;
    // Calls the timer slot directly instead of waiting for the 500 ms timer, so exactly six ticks
    // run.
    for (int i = 0; i < 6; ++i) {
        s.strip->btn_connTimer_Timer();
        seen << pictureOf(control<PictureButton>(s.strip, "btn_conn"));
    }
    // After load, each tick advances the button picture through 3, 4, 2 and wraps; six ticks give
    // two full rounds.
    QCOMPARE(seen, (QList<int>{3, 4, 2, 3, 4, 2}));
}

// COMn maps to /dev/ttyUSB(n-1) in this rig, so COM5 probes /dev/ttyUSB4, while CommPort keeps the
// COM number 5.
void TestConnectForm::connectThenQuietLineGoesOnline()
{
    Strip s;
    s.connectTo(QStringLiteral("COM5"));
    QCOMPARE(s.probe.probed, QStringList{"/dev/ttyUSB4"});
    QVERIFY(s.comm.PortOpen());
    QCOMPARE(s.comm.CommPort(), 5);
    // While connecting, the button is disabled and stops blinking on picture 1. Timer1 ticks every
    // 20 ms, waiting for a quiet line. RThreshold 0 means no receive events arrive before the line
    // is judged quiet.
    QVERIFY(!control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QCOMPARE(pictureOf(control<PictureButton>(s.strip, "btn_conn")), 1);
    QVERIFY(!control<QTimer>(s.strip, "btn_connTimer")->isActive());
    QVERIFY(control<QTimer>(s.strip, "Timer1")->isActive());
    QCOMPARE(control<QTimer>(s.strip, "Timer1")->interval(), 20);
    QVERIFY(!s.online());
    QCOMPARE(s.comm.RThreshold(), 0);

    // A single tick that finds nothing buffered is enough. It switches to online, raises
    // RThreshold to 8, stops Timer1, sets every link picture to 2 and lights 41 bar segments on
    // the readout.
    s.strip->Timer1_Timer(); // nothing waiting
    QVERIFY(s.online());
    QCOMPARE(s.comm.RThreshold(), 8);
    QVERIFY(!control<QTimer>(s.strip, "Timer1")->isActive());
    for (QLabel *link : controls<QLabel>(s.strip, "Image3"))
        QCOMPARE(pictureOf(link), 2);
    QVERIFY(s.readout.online);
    QCOMPARE(s.readout.barLit, 41);
}

void TestConnectForm::busyLineStaysConnected()
{
    Strip s;
    s.connectTo(QStringLiteral("COM1"));
    // Five ticks each get three fresh bytes, 20 ms apart. Every tick drains the buffer yet stays
    // offline with RThreshold 0, so data arriving within a tick keeps the wait going.
    for (int tick = 0; tick < 5; ++tick) {
        s.comm.deliver("\x01\x02\x03", tick * 20);
        s.strip->Timer1_Timer();
        QCOMPARE(s.comm.InBufferCount(), 0);
        QVERIFY(!s.online());
        QCOMPARE(s.comm.RThreshold(), 0);
    }
    // The sixth tick gets no new bytes and goes online.
    s.strip->Timer1_Timer();
    QVERIFY(s.online());
}

void TestConnectForm::probeFailureSaysWhy_data()
{
    // The enum goes through an int column and is cast back when used; reason is a fragment the
    // German message must contain.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("absent") << int(SerialComm::OpenError::NotFound) << "nicht vorhanden";
    QTest::newRow("busy") << int(SerialComm::OpenError::Busy) << "anderen Programm";
    QTest::newRow("refused") << int(SerialComm::OpenError::PermissionDenied) << "dialout";
}

void TestConnectForm::probeFailureSaysWhy()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    Strip s;
    // COM12 maps to /dev/ttyUSB11, so the failure is hit at the probe, before any open.
    s.probe.failures.insert("/dev/ttyUSB11", {SerialComm::OpenError(error), "system says no"});
    s.connectTo(QStringLiteral("COM12"));
    QCOMPARE(s.messages.asked.size(), 1);
    const QString text = s.messages.asked.first();
    // Every connect failure in these tests is one message that starts with "port error!" and a
    // newline, followed by the reason.
    QVERIFY(text.startsWith("port error!\n"));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // After a failed probe the strip is back in its pre-connect state: port closed, button enabled
    // and blinking, Timer1 idle.
    QVERIFY(!s.comm.PortOpen());
    QVERIFY(control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QVERIFY(control<QTimer>(s.strip, "btn_connTimer")->isActive());
    QVERIFY(!control<QTimer>(s.strip, "Timer1")->isActive());
}

void TestConnectForm::openFailureAfterProbeStaysOffline()
{
    Strip s;
    // Here the probe passes and the open itself is refused; the outcome is the same as a probe
    // failure.
    s.comm.refusals.insert("/dev/ttyUSB0", SerialComm::OpenError::Busy);
    s.connectTo(QStringLiteral("COM1"));
    QCOMPARE(s.messages.asked.size(), 1);
    QVERIFY(s.messages.asked.first().startsWith("port error!\n"));
    QVERIFY(!s.comm.PortOpen());
    QVERIFY(control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QVERIFY(!control<QTimer>(s.strip, "Timer1")->isActive());
}

void TestConnectForm::typedDeviceIsOpenedAsTyped()
{
    Strip s;
    // A path typed by hand carries no COM number, so CommPort keeps the earlier 7. The box shows
    // the path but the list keeps its 16 entries.
    s.comm.setCommPort(7);
    s.connectTo(QStringLiteral("/dev/pts/42"));
    QCOMPARE(s.probe.probed, QStringList{"/dev/pts/42"});
    QCOMPARE(s.comm.opened, QStringList{"/dev/pts/42"});
    QCOMPARE(s.comm.CommPort(), 7);
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->currentText(), QStringLiteral("/dev/pts/42"));
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->count(), 16); // typed text never joins the list
}

void TestConnectForm::emptyPortBoxProbesNothing()
{
    Strip s;
    // With an empty name nothing is probed or opened, yet the user still gets a "port error!"
    // message.
    s.connectTo(QString());
    QVERIFY(s.probe.probed.isEmpty());
    QVERIFY(s.comm.opened.isEmpty());
    QCOMPARE(s.messages.asked.size(), 1);
    QVERIFY(s.messages.asked.first().startsWith("port error!\n"));
    QVERIFY(control<PictureButton>(s.strip, "btn_conn")->isEnabled());
}

void TestConnectForm::pickFromListClosesPort()
{
    Strip s;
    // Offline, a pick from the list does nothing and asks nothing.
    s.strip->Combo1_Click(); // offline: nothing happens
    QVERIFY(s.messages.asked.isEmpty());
    QVERIFY(!s.comm.PortOpen());

    s.connectTo(QStringLiteral("COM2"));
    s.strip->Timer1_Timer();
    // Set before the close to show that closing the port leaves the hold state alone.
    s.readout.showHold = true;
    // Online, a pick closes the port, drops RThreshold to 0, restores the offline labels and link
    // pictures 1, and re-enables the blinking button.
    s.strip->Combo1_Click();
    QVERIFY(!s.comm.PortOpen());
    QCOMPARE(s.comm.RThreshold(), 0);
    QVERIFY(shown(control<QLabel>(s.strip, "Label1(0)")));
    QVERIFY(!shown(control<QLabel>(s.strip, "Label1(1)")));
    for (QLabel *link : controls<QLabel>(s.strip, "Image3"))
        QCOMPARE(pictureOf(link), 1);
    QVERIFY(control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QCOMPARE(pictureOf(control<PictureButton>(s.strip, "btn_conn")), 1); // until the next tick
    QVERIFY(control<QTimer>(s.strip, "btn_connTimer")->isActive());
    QVERIFY(!s.readout.online);
    QVERIFY(s.readout.showHold);
    // On the readout form, Label5 and Label19 are both shown after the close.
    QVERIFY(shown(control<QLabel>(s.form->showForm(), "Label5")));
    QVERIFY(shown(control<QLabel>(s.form->showForm(), "Label19"))); // HOLD stays beside OFFLINE
}

void TestConnectForm::onlyADeliberatePickClosesThePort_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("closes");
    QTest::newRow("focus leaves the box") << "focus out" << false;
    QTest::newRow("Enter") << "enter" << false;
    // The gestures are plain strings that the test body dispatches on. Focus leaving, Enter and a
    // wheel notch over the closed box must leave the port open; an arrow key or a click in the
    // opened list must close it.
    QTest::newRow("wheel over the closed box") << "wheel" << false;
    QTest::newRow("arrow key") << "down" << true;
    QTest::newRow("click on an entry of the opened list") << "list click" << true;
}

void TestConnectForm::onlyADeliberatePickClosesThePort()
{
    QFETCH(QString, gesture);
    QFETCH(bool, closes);
    Strip s;
    // The form must be shown and active so focus and key events reach the box; focus arrives
    // asynchronously, hence QTRY_VERIFY.
    s.form->show();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    s.connectTo(QStringLiteral("COM2"));
    s.strip->Timer1_Timer();
    PortBox *box = control<PortBox>(s.strip, "Combo1");
    QCOMPARE(box->currentText(), QStringLiteral("COM2"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    if (gesture == "focus out") {
        control<QLineEdit>(s.form->showForm(), "TextMIN")->setFocus();
        QTRY_VERIFY(!box->hasFocus());
    } else if (gesture == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (gesture == "wheel") {
        // One wheel notch downwards, where an angle delta of 120 is one notch, sent at local point
        // (5, 5) while the popup is closed.
        QWheelEvent notch(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, {0, -120},
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &notch);
    } else if (gesture == "down") {
        QTest::keyClick(box, Qt::Key_Down);
        // Down moves the selection from COM2 to COM3.
        QCOMPARE(box->currentText(), QStringLiteral("COM3"));
    } else if (gesture == "list click") {
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Row 4 holds COM5, because row i holds COM(i+1).
        const QRect entry = list->visualRect(box->model()->index(4, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("COM5"));
    }
    // Flushes queued signals so any close has happened before the port and label checks.
    QCoreApplication::processEvents();
    QCOMPARE(!s.comm.PortOpen(), closes);
    QCOMPARE(!s.online(), closes);
}

void TestConnectForm::enterInPortBoxConnects()
{
    Strip s;
    control<PortBox>(s.strip, "Combo1")->setEditText(QStringLiteral("COM2"));
    // Offline, Enter in the box connects just like the button does.
    QTest::keyClick(control<PortBox>(s.strip, "Combo1"), Qt::Key_Return);
    QVERIFY(s.comm.PortOpen());
    QVERIFY(!control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QTest::keyClick(
        control<PortBox>(s.strip, "Combo1"), Qt::Key_Return); // open already: nothing, no message
    QVERIFY(s.comm.PortOpen());
    QVERIFY(s.messages.asked.isEmpty());
}

// The user closes the port, then something starts a resync. The next Timer1 tick finds the port
// closed and stops without going online.
void TestConnectForm::resyncWithClosedPortStops()
{
    Strip s;
    s.connectTo(QStringLiteral("COM2"));
    s.strip->Timer1_Timer();
    s.strip->Combo1_Click();
    s.strip->startResync(); // e.g. the table's save after the user closed the port
    s.strip->Timer1_Timer();
    QVERIFY(!control<QTimer>(s.strip, "Timer1")->isActive());
    QVERIFY(!s.online());
    QVERIFY(!s.readout.online);
    QCOMPARE(s.comm.RThreshold(), 0);
}

void TestConnectForm::lostDeviceGoesOfflineKeepingTheLog()
{
    Strip s;
    s.connectTo(QStringLiteral("COM1"));
    s.strip->Timer1_Timer();
    // One record is logged before the loss.
    s.send(meterFrame(1, 2, 0, {0, 1, 2, 3, 4}));
    QCOMPARE(s.vars.recordCount, 1);
    // A device loss takes the strip offline and re-enables the button. The logged record is kept,
    // and a manual connect afterwards opens the port again.
    s.comm.loseDevice(QStringLiteral("gone"));
    QVERIFY(!s.online());
    QVERIFY(control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QVERIFY(!s.readout.online);
    QCOMPARE(s.vars.recordCount, 1);
    s.connectTo(QStringLiteral("COM1"));
    QVERIFY(s.comm.PortOpen());
}

void TestConnectForm::lostDeviceReconnectsWhenBack()
{
    Strip s;
    s.connectTo(QStringLiteral("COM1"));
    s.strip->Timer1_Timer();
    s.send(meterFrame(1, 2, 0, {0, 1, 2, 3, 4}));
    s.comm.loseDevice(QStringLiteral("cable pulled"));
    // A loss of a /dev/ttyUSB device starts a 1000 ms reconnect watch, and the offline label's
    // tooltip names the lost device.
    QVERIFY(control<QTimer>(s.strip, "reconnectTimer")->isActive());
    QCOMPARE(control<QTimer>(s.strip, "reconnectTimer")->interval(), 1000);
    QVERIFY(control<QLabel>(s.strip, "Label1(0)")->toolTip().contains("/dev/ttyUSB0"));

    s.devices.unplugged << "/dev/ttyUSB0";
    s.strip->reconnectTimer_Timer();
    QVERIFY(!s.comm.PortOpen());
    // The only probe so far is the one from the first connect: a device listed as unplugged is
    // neither probed nor opened, and no message is shown.
    QVERIFY(s.probe.probed.count("/dev/ttyUSB0") == 1); // not probed while it is away
    QVERIFY(s.messages.asked.isEmpty()); // waiting for the cable says nothing
    QVERIFY(control<QTimer>(s.strip, "reconnectTimer")->isActive());

    // The user tries another port in vain; the watch stays on the lost one.
    s.probe.failures.insert("/dev/pts/9", {SerialComm::OpenError::NotFound, "gone"});
    s.connectTo(QStringLiteral("/dev/pts/9"));
    QCOMPARE(s.messages.asked.size(), 1);
    QVERIFY(control<QTimer>(s.strip, "reconnectTimer")->isActive());
    // Leaves the failed path in the box, showing that the reconnect uses the lost device and not
    // the box text.
    control<PortBox>(s.strip, "Combo1")->setEditText(QStringLiteral("/dev/pts/9"));

    s.devices.unplugged.clear();
    s.strip->reconnectTimer_Timer();
    QVERIFY(s.comm.PortOpen());
    // On return the lost device is opened a second time. The watch stops, the button is disabled,
    // Timer1 resyncs, and the box shows COM1 again.
    QCOMPARE(s.comm.opened, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB0"}));
    QVERIFY(!control<QTimer>(s.strip, "reconnectTimer")->isActive());
    QVERIFY(!control<PictureButton>(s.strip, "btn_conn")->isEnabled());
    QVERIFY(
        control<QTimer>(s.strip, "Timer1")->isActive()); // the same resynchronisation as a connect
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->currentText(), QStringLiteral("COM1"));
    s.strip->Timer1_Timer();
    QVERIFY(s.online());
    // A frame after the reconnect joins the same log, so recordCount grows to 2.
    s.send(meterFrame(1, 2, 0, {0, 1, 2, 3, 5}));
    QCOMPARE(s.vars.recordCount, 2); // one log across the loss
    QCOMPARE(s.vars.log[2].valueText, QStringLiteral("01.235"));
}

void TestConnectForm::bridgeBackOnAnotherNumberIsReconnected()
{
    Strip s;
    // A bridge is told apart by its serial and its USB port; "A1B2" sits in socket "1-1" before
    // the loss.
    s.devices.plugged.insert("/dev/ttyUSB0", FakeDeviceFinder::bridge("A1B2", "1-1"));
    s.connectTo(QStringLiteral("COM1"));
    s.comm.loseDevice(QStringLiteral("cable pulled"));
    s.devices.plugged.clear();
    // No devices are plugged in, so this tick opens nothing.
    s.strip->reconnectTimer_Timer(); // not back yet
    QVERIFY(!s.comm.PortOpen());

    // Plugged into another socket, beside another bridge of the same make.
    s.devices.plugged.insert("/dev/ttyUSB0", FakeDeviceFinder::bridge("C3D4", "1-1"));
    // ttyUSB0 now holds a different serial in the old socket, and ttyUSB3 holds the old serial in
    // another socket. The reconnect takes ttyUSB3, which maps to COM4 and CommPort 4.
    s.devices.plugged.insert("/dev/ttyUSB3", FakeDeviceFinder::bridge("A1B2", "1-2"));
    s.strip->reconnectTimer_Timer();
    QVERIFY(s.comm.PortOpen());
    QCOMPARE(s.comm.opened, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB3"}));
    QCOMPARE(control<PortBox>(s.strip, "Combo1")->currentText(), QStringLiteral("COM4"));
    QCOMPARE(s.comm.CommPort(), 4);
}

void TestConnectForm::anotherBridgeIsNotTaken_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("usbPort");
    QTest::addColumn<bool>("twins");
    // Many bridges share a serial such as "0001"; then only the USB port tells them apart.
    QTest::newRow("another serial in the same socket") << "9999"
                                                       << "1-1" << false;
    // The first row has a different serial in the old socket. The second has two bridges sharing
    // the old serial, both outside "1-1", so neither can be picked out. Both rows must stay
    // closed.
    QTest::newRow("two alike, neither in the old socket") << "0001"
                                                          << "1-3" << true;
}

void TestConnectForm::anotherBridgeIsNotTaken()
{
    QFETCH(QString, serial);
    QFETCH(QString, usbPort);
    QFETCH(bool, twins);
    Strip s;
    s.devices.plugged.insert("/dev/ttyUSB0", FakeDeviceFinder::bridge("0001", "1-1"));
    s.connectTo(QStringLiteral("COM1"));
    s.comm.loseDevice(QStringLiteral("cable pulled"));
    s.devices.plugged.clear();
    s.devices.plugged.insert("/dev/ttyUSB0", FakeDeviceFinder::bridge(serial, usbPort));
    if (twins)
        s.devices.plugged.insert("/dev/ttyUSB1", FakeDeviceFinder::bridge(serial, "1-4"));
    // Two ticks show the refusal holds on later checks too; opened still lists only the first
    // connect.
    s.strip->reconnectTimer_Timer();
    s.strip->reconnectTimer_Timer();
    QVERIFY(!s.comm.PortOpen());
    QCOMPARE(s.comm.opened, QStringList{"/dev/ttyUSB0"});
    QVERIFY(control<QTimer>(s.strip, "reconnectTimer")
                ->isActive()); // still waiting for the meter's own
}

void TestConnectForm::lostPseudoTerminalIsNotWatched()
{
    Strip s;
    s.connectTo(QStringLiteral("/dev/pts/7"));
    // Losing a pseudo-terminal starts no watch. The tooltip names the device without the "wieder"
    // wording, and a stray reconnect tick probes nothing new.
    s.comm.loseDevice(QStringLiteral("hang-up"));
    QVERIFY(!control<QTimer>(s.strip, "reconnectTimer")->isActive());
    QVERIFY(control<QLabel>(s.strip, "Label1(0)")->toolTip().contains("/dev/pts/7"));
    QVERIFY(!control<QLabel>(s.strip, "Label1(0)")->toolTip().contains("wieder"));
    s.strip->reconnectTimer_Timer();
    QCOMPARE(s.probe.probed, QStringList{"/dev/pts/7"});
}

void TestConnectForm::userClosedPortIsNotWatched()
{
    Strip s;
    s.connectTo(QStringLiteral("COM1"));
    s.strip->Timer1_Timer();
    // A close chosen by the user starts no watch.
    s.strip->Combo1_Click();
    QVERIFY(!control<QTimer>(s.strip, "reconnectTimer")->isActive());

    // A loss, then the user picks another port: the watch for the lost one ends.
    s.connectTo(QStringLiteral("COM1"));
    s.comm.loseDevice(QStringLiteral("gone"));
    QVERIFY(control<QTimer>(s.strip, "reconnectTimer")->isActive());
    // Called with no Timer1 tick since the connect, so the strip is not yet online; the pick still
    // ends the watch started by the loss.
    s.strip->Combo1_Click();
    QVERIFY(!control<QTimer>(s.strip, "reconnectTimer")->isActive());
}

void TestConnectForm::permissionAdvice_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("advice");
    // openErrorReason picks its advice from the dialout state; with the group already active it
    // passes on the system's own text.
    QTest::newRow("not in the group") << int(DialoutState::NotMember) << "udev-Regel";
    QTest::newRow("joined, not logged in again")
        << int(DialoutState::JoinedNotLoggedIn) << "erst nach einer neuen Anmeldung";
    QTest::newRow("in the group") << int(DialoutState::Active) << "Permission denied";
}

void TestConnectForm::permissionAdvice()
{
    QFETCH(int, state);
    QFETCH(QString, advice);
    const QString text = openErrorReason(SerialComm::OpenError::PermissionDenied, "/dev/ttyUSB0",
        "Permission denied", DialoutState(state));
    // Every variant starts by naming the device that could not be opened.
    QVERIFY(text.startsWith("Kein Zugriff auf /dev/ttyUSB0"));
    QVERIFY2(text.contains(advice), qPrintable(text));
}

QTEST_MAIN(TestConnectForm)
#include "tst_connectform.moc"
