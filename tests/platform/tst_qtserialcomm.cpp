/*
 * Tests the Qt serial component on a pseudo-terminal pair, writing on one side and reading through
 * the component on the other. The tests cover five cases: bytes reach the component unchanged,
 * OnComm fires only once a receive threshold is set, bytes left over before a quiet spell are
 * dropped, a hang-up is reported once and closes the port, and failed opens are classed as not
 * found or busy. Each test makes its own pair and component, so no state carries from one test to
 * the next.
 */
#include "ptypair.h"

#include "platform/qtserialcomm.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The explicit size 8 keeps the leading and inner NUL bytes, which would otherwise end the literal
// early.
const QByteArray kAwkwardFrame("\x00\x11\x13\x0D\x0A\xFF\x00\x09", 8);

void settle(int ms)
{
    QTest::qWait(ms);
}

} // namespace

class TestQtSerialComm : public QObject {
    Q_OBJECT
private slots:
    void bytesArriveIntact();
    void noNotificationWithoutThreshold();
    void strayBytesBeforeAPauseAreDropped();
    void hangUpClosesOnce();
    void missingAndBusyDevices();
};

void TestQtSerialComm::bytesArriveIntact()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY2(comm.setPortOpen(true), qPrintable(comm.errorString()));
    comm.setRThreshold(8);
    QSignalSpy spy(&comm, &SerialComm::OnComm);
    QVERIFY(pty.write(kAwkwardFrame));
    QVERIFY(spy.wait(2000));
    // With the threshold at 8, one whole frame raises a receive event; Input() then hands over the
    // bytes and leaves the count at zero.
    QCOMPARE(comm.CommEvent(), SerialComm::comEvReceive);
    QCOMPARE(comm.InBufferCount(), 8);
    QCOMPARE(comm.Input(), kAwkwardFrame);
    QCOMPARE(comm.InBufferCount(), 0);
}

void TestQtSerialComm::noNotificationWithoutThreshold()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    // A fresh component starts with threshold 0, so bytes pile up in the buffer without any
    // OnComm.
    QCOMPARE(comm.RThreshold(), 0);
    QSignalSpy spy(&comm, &SerialComm::OnComm);
    QVERIFY(pty.write(kAwkwardFrame));
    QTRY_COMPARE(comm.InBufferCount(), 8);
    settle(50);
    QCOMPARE(spy.count(), 0);
    // Setting the count to zero discards what waits, so the following Input() has nothing to
    // return.
    comm.setInBufferCount(0);
    QCOMPARE(comm.InBufferCount(), 0);
    QCOMPARE(comm.Input(), QByteArray());
}

void TestQtSerialComm::strayBytesBeforeAPauseAreDropped()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    comm.setRThreshold(8);
    QSignalSpy spy(&comm, &SerialComm::OnComm);
    QVERIFY(pty.write("\x7E\x7E\x7E"));
    QTRY_COMPARE(comm.InBufferCount(), 3);
    settle(80); // the line is quiet for longer than a resynchronisation tick
    QVERIFY(pty.write(kAwkwardFrame));
    QVERIFY(spy.wait(2000));
    // Input() gives only the frame: the three 0x7E bytes that came before the quiet spell are
    // gone.
    QCOMPARE(comm.Input(), kAwkwardFrame);
}

void TestQtSerialComm::hangUpClosesOnce()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    QSignalSpy lost(&comm, &SerialComm::deviceLost);
    pty.hangUp();
    QVERIFY(lost.wait(2000));
    // The extra wait gives a second deviceLost time to show up, so the count of one means the
    // hang-up was reported exactly once.
    settle(100);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!comm.PortOpen());
}

void TestQtSerialComm::missingAndBusyDevices()
{
    QtSerialComm missing;
    missing.setDevicePath(QStringLiteral("/dev/ttyUSB-does-not-exist"));
    QVERIFY(!missing.setPortOpen(true));
    QCOMPARE(missing.openError(), SerialComm::OpenError::NotFound);
    QVERIFY(!missing.errorString().isEmpty());

    PtyPair pty;
    QtSerialComm first;
    first.setDevicePath(pty.slavePath());
    QVERIFY(first.setPortOpen(true));
    QtSerialComm second;
    second.setDevicePath(pty.slavePath());
    // While the first component holds the device, a second open fails as Busy and leaves the port
    // closed; once the first closes, the same open succeeds.
    QVERIFY(!second.setPortOpen(true));
    QCOMPARE(second.openError(), SerialComm::OpenError::Busy);
    QVERIFY(!second.PortOpen());
    first.setPortOpen(false);
    QVERIFY2(second.setPortOpen(true), qPrintable(second.errorString()));
}

QTEST_GUILESS_MAIN(TestQtSerialComm)
#include "tst_qtserialcomm.moc"
