// SPDX-License-Identifier: GPL-3.0-or-later
// The program as the user starts it, on a busy machine: stopped as a whole for tens of
// milliseconds at any byte of a frame (swapped out, starved of the processor), and running
// while every core is kept busy by other processes. The line goes on meanwhile; every frame
// must be logged once, in order, and no noise.
#include "pacedline.h"
#include "testframes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <random>
#include <signal.h>

namespace {

// The program on a pseudo-terminal, without a display, telling every frame it takes.
class Program {
public:
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(const QString &device)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "kalvendo.frames.debug=true");
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(KALVENDO_EXE), {"--port", device});
        return m_process.waitForStarted(10000);
    }
    pid_t pid() const { return pid_t(m_process.processId()); }

    // The frames taken so far, as hex.
    QList<QByteArray> frames()
    {
        m_err += m_process.readAllStandardError();
        QList<QByteArray> taken;
        for (const QByteArray &line : m_err.split('\n')) {
            const qsizetype at = line.indexOf("frame ");
            if (line.startsWith("kalvendo.frames:") && at >= 0)
                taken << line.mid(at + 6).trimmed();
        }
        return taken;
    }
    QByteArray log() const { return m_err; }

private:
    QProcess m_process;
    QByteArray m_err;
};

// Until the program takes frames: a marker frame now and then.
bool waitUntilOnline(PtyPair &pty, Program &program)
{
    const QByteArray marker = meterFrame(1, 2, 0, {9, 9, 9, 9, 9});
    for (int i = 0; i < 100; ++i) {
        pty.write(marker);
        QTest::qWait(150);
        if (!program.frames().isEmpty())
            return true;
    }
    return false;
}

QList<QByteArray> afterMarkers(const QList<QByteArray> &taken)
{
    const QByteArray marker = meterFrame(1, 2, 0, {9, 9, 9, 9, 9}).toHex(' ');
    QList<QByteArray> rest = taken;
    while (!rest.isEmpty() && rest.first() == marker)
        rest.removeFirst();
    return rest;
}

QList<QByteArray> numbered(int n)
{
    // DC volts on auto range: the header bytes 01 02 00 look like digits too.
    QList<QByteArray> frames;
    for (int i = 0; i < n; ++i)
        frames << meterFrame(1, 2, 0, {i / 100 % 10, i / 10 % 10, i % 10, 0, 0});
    return frames;
}

QList<QByteArray> hex(const QList<QByteArray> &frames)
{
    QList<QByteArray> out;
    for (const QByteArray &f : frames)
        out << f.toHex(' ');
    return out;
}

QByteArray noise(std::mt19937 &random, int n)
{
    QByteArray bytes;
    for (int k = 0; k < n; ++k)
        bytes += char(std::uniform_int_distribution<int>(0, 255)(random));
    return bytes;
}

void expectEveryFrame(Program &program, const QList<QByteArray> &frames, qint64 lineMs)
{
    const QList<QByteArray> expected = hex(frames);
    QTRY_VERIFY2_WITH_TIMEOUT(afterMarkers(program.frames()).size() >= expected.size(),
        program.log().right(3000).constData(), int(lineMs) + 10000);
    QTest::qWait(300);
    const QList<QByteArray> taken = afterMarkers(program.frames());
    qInfo("%lld frames sent, %lld logged", qlonglong(expected.size()), qlonglong(taken.size()));
    for (qsizetype i = 0; i < std::min(taken.size(), expected.size()); ++i)
        QVERIFY2(taken[i] == expected[i],
            qPrintable(QStringLiteral("frame %1: %2 logged, %3 sent")
                           .arg(i)
                           .arg(QString::fromLatin1(taken[i]), QString::fromLatin1(expected[i]))));
    QCOMPARE(taken.size(), expected.size());
}

} // namespace

class TestBusyMachine : public QObject {
    Q_OBJECT
private slots:
    void stoppedAtEveryByte();
    void everyCoreBusy();
};

void TestBusyMachine::stoppedAtEveryByte()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    Program program;
    QVERIFY(program.start(pty.slavePath()));
    QVERIFY2(waitUntilOnline(pty, program), program.log().constData());

    const QList<QByteArray> frames = numbered(40);
    std::mt19937 random(3);
    const pid_t pid = program.pid();
    PacedLine line(pty);
    int next = 0;
    // Stopped for 40 and for 150 ms at each byte 0 to 7 of a frame, a frame apart.
    for (int held : {40, 150}) {
        for (int at = 0; at < 8; ++at) {
            line.after(held, [pid] { ::kill(pid, SIGCONT); });
            line.send(frames[next++], at, [pid] { ::kill(pid, SIGSTOP); });
            line.pause(60);
            line.send(frames[next++]);
            line.pause(200);
        }
    }
    // Noise bursts, and stopped right after one: the pause and the frame come unseen.
    for (int n = 1; n <= 7 && next < frames.size(); n += 2) {
        line.after(150, [pid] { ::kill(pid, SIGCONT); });
        line.send(noise(random, n), n, [pid] { ::kill(pid, SIGSTOP); });
        line.pause(45);
        line.send(frames[next++]);
        line.pause(200);
    }
    // Stopped while the line is quiet, the frames before taken: two frames and the pause
    // between them come unseen, and the reader wakes to them all at once.
    while (next + 1 < frames.size()) {
        line.at([pid] { ::kill(pid, SIGSTOP); });
        line.after(200, [pid] { ::kill(pid, SIGCONT); });
        line.send(frames[next++]);
        line.pause(45);
        line.send(frames[next++]);
        line.pause(250);
    }
    line.play();
    expectEveryFrame(program, frames.mid(0, next), line.lengthMs());
}

void TestBusyMachine::everyCoreBusy()
{
    // Twice as many busy processes as cores, for the whole run.
    QProcess load;
    load.start(QStringLiteral("stress-ng"),
        {"--cpu", QString::number(2 * QThread::idealThreadCount()), "--timeout", "120", "--quiet"});
    QVERIFY2(load.waitForStarted(5000), "stress-ng is needed: tools/setup.sh installs it");
    QTest::qWait(500);

    PtyPair pty;
    Program program;
    QVERIFY(program.start(pty.slavePath()));
    QVERIFY2(waitUntilOnline(pty, program), program.log().constData());
    const QList<QByteArray> frames = numbered(150);
    std::mt19937 random(5);
    PacedLine line(pty);
    for (int i = 0; i < frames.size(); ++i) {
        line.send(frames[i]);
        line.pause(50);
        if (i % 10 == 5) {
            line.send(noise(random, 1 + i % 7));
            line.pause(45);
        }
    }
    line.play();
    expectEveryFrame(program, frames, line.lengthMs());
    load.terminate();
    load.waitForFinished(5000);
}

QTEST_MAIN(TestBusyMachine)
#include "tst_busymachine.moc"
