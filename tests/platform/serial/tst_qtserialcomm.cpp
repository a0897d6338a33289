// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptypair.h"

#include "platform/serial/qtserialcomm.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Bytes a line discipline would swallow or translate (XON, XOFF, CR, LF, 0xFF, NUL), in
// the header bytes, and digits 0 and 9.
const QByteArray kAwkwardFrame("\x11\x13\xFF\x00\x09\x00\x09\x00", 8);
// CR, LF and NUL sit in the header bytes, where a line that is not raw would translate or drop
// them.
const QByteArray kAwkwardFrame2("\x0D\x0A\x00\x09\x00\x00\x00\x09", 8);

// qWait keeps the event loop running, so the component's timers and notifications run while the
// test pauses.
void settle(int ms)
{
    QTest::qWait(ms);
}

} // namespace

class TestQtSerialComm : public QObject {
    Q_OBJECT
private slots:
    void bytesArriveIntact();
    void frameTakenLateKeepsItsArrival();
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
    QByteArray taken;
    // Each notification must come with exactly one 8-byte frame waiting, and Input must empty the
    // buffer.
    connect(&comm, &SerialComm::OnComm, this, [&] {
        QCOMPARE(comm.CommEvent(), SerialComm::comEvReceive);
        QCOMPARE(comm.InBufferCount(), 8);
        taken += comm.Input();
        QCOMPARE(comm.InBufferCount(), 0);
    });
    QVERIFY(pty.write(kAwkwardFrame));
    // The first frame is taken before the second is written, so two notifications are expected,
    // not one for 16 bytes.
    QVERIFY(spy.wait(2000));
    settle(60); // a quiet line between the meter's frames
    QVERIFY(pty.write(kAwkwardFrame2));
    QTRY_COMPARE(spy.count(), 2);
    // The concatenation shows that both frames arrived in order with every byte unchanged.
    QCOMPARE(taken, kAwkwardFrame + kAwkwardFrame2);
}

void TestQtSerialComm::frameTakenLateKeepsItsArrival()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    comm.setRThreshold(8);
    QSignalSpy spy(&comm, &SerialComm::OnComm);
    qint64 age = -1;
    connect(&comm, &SerialComm::OnComm, this, [&] { age = comm.frameAgeMs(); });
    QVERIFY(pty.write(kAwkwardFrame));
    // The user interface is busy; the reader takes the frame meanwhile.
    QThread::msleep(300);
    QVERIFY(spy.wait(2000));
    // The age counts from the frame's arrival, not from its delivery: at least 250 of the 300 ms
    // of blocking, which leaves room for timing jitter.
    QVERIFY2(age >= 250, qPrintable(QString::number(age)));
    QVERIFY2(age < 2000, qPrintable(QString::number(age)));
}

void TestQtSerialComm::noNotificationWithoutThreshold()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    // A fresh component starts with threshold 0.
    QCOMPARE(comm.RThreshold(), 0);
    QSignalSpy spy(&comm, &SerialComm::OnComm);
    QVERIFY(pty.write(kAwkwardFrame));
    // Bytes are buffered even when no notification is due.
    QTRY_COMPARE(comm.InBufferCount(), 8); // what the line brought counts, framed or not
    settle(50);
    QCOMPARE(spy.count(), 0);
    // Setting the count to 0 discards the buffer, after which Input returns nothing.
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
    // Three bytes, fewer than a frame, which would shift the next frame if they were kept.
    QVERIFY(pty.write("\x7E\x01\x02"));
    settle(80); // the line is quiet for longer than a resynchronisation tick
    QVERIFY(pty.write(kAwkwardFrame));
    QVERIFY(spy.wait(2000));
    // Exactly one notification, and its frame begins with the frame's own first byte.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(comm.Input(), kAwkwardFrame);
}

void TestQtSerialComm::hangUpClosesOnce()
{
    PtyPair pty;
    QtSerialComm comm;
    comm.setDevicePath(pty.slavePath());
    QVERIFY(comm.setPortOpen(true));
    QSignalSpy lost(&comm, &SerialComm::deviceLost);
    // The pty's other end hangs up; the extra 100 ms below give a second deviceLost the time to
    // show up.
    pty.hangUp();
    QVERIFY(lost.wait(2000));
    settle(100);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!comm.PortOpen());
}

void TestQtSerialComm::missingAndBusyDevices()
{
    QtSerialComm missing;
    missing.setDevicePath(QStringLiteral("/dev/ttyUSB-does-not-exist"));
    // A path that does not exist fails with NotFound and a non-empty message.
    QVERIFY(!missing.setPortOpen(true));
    QCOMPARE(missing.openError(), SerialComm::OpenError::NotFound);
    QVERIFY(!missing.errorString().isEmpty());

    PtyPair pty;
    QtSerialComm first;
    first.setDevicePath(pty.slavePath());
    QVERIFY(first.setPortOpen(true));
    QtSerialComm second;
    second.setDevicePath(pty.slavePath());
    // A second opener of a held device is refused as Busy; once the first closes, the same object
    // opens.
    QVERIFY(!second.setPortOpen(true));
    QCOMPARE(second.openError(), SerialComm::OpenError::Busy);
    QVERIFY(!second.PortOpen());
    first.setPortOpen(false);
    QVERIFY2(second.setPortOpen(true), qPrintable(second.errorString()));
}

QTEST_GUILESS_MAIN(TestQtSerialComm)
#include "tst_qtserialcomm.moc"
