// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real line while its user interface is held up (a heavy repaint, a
// window manager's resize, swapping): the reader thread takes the bytes as they come, so
// every frame is logged once, in order, and no noise is.
#include "pacedline.h"
#include "programrig.h"
#include "testframes.h"

#include "core/link/meterframe.h"

#include <QTest>
#include <QThread>

#include <random>

class TestUiStalls : public QObject {
    Q_OBJECT
private slots:
    void heldUpInterfaceLosesNoFrame();
};

void TestUiStalls::heldUpInterfaceLosesNoFrame()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    ProgramRig rig;
    rig.form.MDIForm_Load(pty.slavePath());
    QVERIFY(rig.comm.PortOpen());
    QTRY_VERIFY(rig.readout.online);

    // DC volts on auto range: the header bytes 01 02 00 look like digits too, so a frame
    // shifted by a few bytes could pass for one; only the right split gives these values.
    QList<QByteArray> frames;
    for (int i = 0; i < 36; ++i)
        frames << meterFrame(1, 2, 0, {i / 10 % 10, i % 10, 1, 2, 3});
    std::mt19937 random(14);
    const auto noise = [&](int n) {
        QByteArray bytes;
        for (int k = 0; k < n; ++k)
            bytes += char(std::uniform_int_distribution<int>(10, 255)(random));
        return bytes;
    };
    const auto holdInterface = [&rig](int ms) {
        return [&rig, ms] {
            QMetaObject::invokeMethod(
                &rig.form, [ms] { QThread::msleep(ulong(ms)); }, Qt::QueuedConnection);
        };
    };

    PacedLine line(pty);
    const int holds[] = {50, 200, 1000};
    for (int i = 0; i < frames.size(); ++i) {
        // Every third frame the interface is held, at a different byte each time.
        if (i % 3 == 0)
            line.send(frames[i], i / 3 % 8, holdInterface(holds[i / 3 % 3]));
        else
            line.send(frames[i]);
        line.pause(45);
        if (i % 4 == 1) {
            if (i % 8 == 1) // right before a hold
                line.send(noise(1 + i % 7), 1 + i % 7, holdInterface(200));
            else
                line.send(noise(1 + i % 7));
            line.pause(45);
        }
    }
    line.play();
    QTRY_VERIFY2_WITH_TIMEOUT(rig.vars.recordCount >= frames.size(),
        qPrintable(QString::number(rig.vars.recordCount)), int(line.lengthMs()) + 5000);
    line.wait();
    QTest::qWait(200);
    qInfo("%lld frames sent, %d logged", qlonglong(frames.size()), rig.vars.recordCount);
    QCOMPARE(rig.vars.recordCount, int(frames.size()));
    for (int i = 0; i < frames.size(); ++i) {
        MeterFrame f;
        std::copy_n(reinterpret_cast<const std::uint8_t *>(frames[i].constData()), 8, f.begin());
        QCOMPARE(rig.vars.log[i + 1].valueText, decodeFrame(f).valueText);
    }
    QVERIFY(rig.messages.asked.isEmpty());
}

QTEST_MAIN(TestUiStalls)
#include "tst_uistalls.moc"
