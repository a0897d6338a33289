// SPDX-License-Identifier: GPL-3.0-or-later
// The meter link end to end: the simulator on a pseudo-terminal, the real serial
// component, the resynchronisation's quiet-line wait and the pipeline.
#include "fakeclock.h"

#include "core/dialogs/modalgate.h"
#include "core/link/meterframe.h"
#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/pipeline/readingpipeline.h"
#include "core/pipeline/readoutstate.h"
#include "core/time/localeforms.h"
#include "platform/serial/qtserialcomm.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The script mixes whole readings with broken, glued and unknown input and ends with a hang-up.
// The test checks against what the simulator records as sent, not against the script's lines.
const char *kScript = R"(# readings, with the faults a line has in between
reading func=2 range=1 value=-12.345
reading func=10 range=2 value=4.7 hold
noise 3 pause=60
reading func=7 range=1 value=50
partial 5 pause=60
reading func=12 range=5 value=1234
double pause=60
reading func=2 range=0 value=1.5 ol
unknown func=25 range=3 count=42
burst 3 pause=60
reading func=13 range=0 value=10 rel minmax=3
hangup
)";

// Bytes past the eighth are ignored, and any missing bytes stay zero from the value-initialised
// frame.
MeterFrame frameFromHex(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    MeterFrame f{};
    for (int i = 0; i < 8 && i < bytes.size(); ++i)
        f[std::size_t(i)] = std::uint8_t(bytes.at(i));
    return f;
}

} // namespace

class TestSimulatorLink : public QObject {
    Q_OBJECT
private slots:
    void simulatorFramesAreLoggedInOrder();
};

void TestSimulatorLink::simulatorFramesAreLoggedInOrder()
{
    QTemporaryDir dir;
    QFile script(dir.filePath("line.sim"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kScript);
    script.close();

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // KALVENDO_METERSIM supplies the simulator's path. Every frame it sends is written to
    // sent.txt, and that file is the reference the log is compared with below.
    simulator.start(QStringLiteral(KALVENDO_METERSIM),
        {"--script", script.fileName(), "--record", dir.filePath("sent.txt"), "--interval", "60",
            "--wait-open", "--settle", "200"});
    // The simulator's first line of output is the pseudo-terminal path it serves; the port is
    // opened on that path.
    QVERIFY(simulator.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();

    QtSerialComm comm;
    GVarMod vars;
    ReadoutState readout;
    RunningExtremes extremes;
    FakeClock clock;
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    ModalGate modal;
    ChartPage page(vars);
    ReadingPipeline pipeline(comm, vars, page, readout, extremes, clock, forms, modal);
    // Every notification from the port runs the pipeline's receive handler, just as the program
    // wires it.
    connect(&comm, &SerialComm::OnComm, this, [&] { pipeline.MSComm1_OnComm(); });
    comm.setDevicePath(device);
    // The port opens with threshold 0, so nothing reaches the pipeline until the resynchronisation
    // below sets it.
    QVERIFY2(comm.setPortOpen(true), qPrintable(comm.errorString()));

    // The resynchronisation: empty the buffer every 20 ms until a tick finds it empty.
    QTimer resync;
    resync.setInterval(20);
    // A tick that finds bytes throws them away and waits for the next tick. Only a tick that finds
    // the buffer empty sets the threshold to one 8-byte frame and stops, so the pipeline starts on
    // a frame boundary.
    connect(&resync, &QTimer::timeout, this, [&] {
        if (comm.InBufferCount() > 0) {
            comm.setInBufferCount(0);
            return;
        }
        comm.setRThreshold(8);
        resync.stop();
    });
    resync.start();

    QSignalSpy lost(&comm, &SerialComm::deviceLost);
    // The hang-up at the end of the script closes the port and ends the wait; 20 s leaves room for
    // the whole script at its 60 ms interval.
    QVERIFY(lost.wait(20000)); // the script ends with a hang-up
    // The simulator may already have exited by now, so it is only waited for while it still runs.
    if (simulator.state() != QProcess::NotRunning)
        QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 0);

    QFile sentFile(dir.filePath("sent.txt"));
    QVERIFY(sentFile.open(QIODevice::ReadOnly));
    QList<QByteArray> sent;
    for (const QByteArray &line : sentFile.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            sent << line.trimmed();
    // Stray bytes before a pause spoil nothing; frames glued to one another are each taken.
    QCOMPARE(sent.size(), 12);

    // Every whole frame the simulator sent is logged, in order, and nothing else.
    QCOMPARE(vars.recordCount, int(sent.size()));
    // Log records start at index 1, so sent frame i is compared with record i + 1, decoded the
    // same way the pipeline decodes it.
    for (int i = 0; i < sent.size(); ++i) {
        const MeterReading expected = decodeFrame(frameFromHex(sent[i]));
        QCOMPARE(vars.log[i + 1].valueText, expected.valueText);
        QCOMPARE(vars.log[i + 1].value, expected.value);
    }
    // The first frame, decoded under the German locale, gives the German function name.
    QCOMPARE(vars.log[1].valueText, QStringLiteral("-12.345"));
    QCOMPARE(vars.log[1].funcName, QStringLiteral("DC Spannung"));
    // The hang-up has left the port closed.
    QVERIFY(!comm.PortOpen());
}

QTEST_GUILESS_MAIN(TestSimulatorLink)
#include "tst_simulatorlink.moc"
