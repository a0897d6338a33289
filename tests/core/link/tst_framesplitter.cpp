// SPDX-License-Identifier: GPL-3.0-or-later
// The frame splitter against a model of the line and its reader: bytes go out at 2400 baud,
// a reader that is awake takes each as it comes and looks at the line every 5 ms while it
// is quiet; a reader that is held up finds everything that came meanwhile in one read.
#include "testframes.h"

#include "core/link/framesplitter.h"

#include <QTest>

#include <random>

namespace {

class Line final : public FrameSplitter::Output {
public:
    FrameSplitter splitter{*this};
    QList<QByteArray> frames;
    QByteArray stray;
    qint64 nowUs = 100000;

    Line() { splitter.lineIdle(nowUs); } // the reader looks at the line as it opens it

    void frameFound(QByteArrayView frame, qint64) override { frames << frame.toByteArray(); }
    void bytesDiscarded(QByteArrayView bytes, const char *) override { stray += bytes; }

    // Bytes on the line, one byte time each.
    void send(const QByteArray &bytes)
    {
        for (char b : bytes) {
            nowUs += FrameSplitter::byteTimeUs;
            if (m_held)
                m_kernel += b;
            else
                splitter.bytesRead(QByteArrayView(&b, 1), nowUs);
        }
    }
    // A quiet line; an awake reader looks every 5 ms.
    void pause(int ms)
    {
        const qint64 until = nowUs + ms * 1000;
        while (nowUs < until) {
            nowUs = std::min(until, nowUs + 5000);
            if (!m_held)
                splitter.lineIdle(nowUs);
        }
    }
    // The reader (the whole program) stops here and goes on after ms; the line does not.
    void holdReader() { m_held = true; }
    // The reader goes on and takes what waited, in one read, or in two right after one
    // another when the line discipline hands the bytes on in two pieces.
    void releaseReader(qsizetype firstRead = -1)
    {
        m_held = false;
        if (firstRead > 0 && firstRead < m_kernel.size()) {
            splitter.bytesRead(m_kernel.left(firstRead), nowUs);
            splitter.bytesRead(m_kernel.mid(firstRead), nowUs + 50);
        } else if (!m_kernel.isEmpty()) {
            splitter.bytesRead(m_kernel, nowUs);
        }
        m_kernel.clear();
    }

private:
    bool m_held = false;
    QByteArray m_kernel;
};

QByteArray noise(std::mt19937 &random, int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += char(std::uniform_int_distribution<int>(0, 255)(random));
    return bytes;
}

QList<QByteArray> someFrames(int n)
{
    QList<QByteArray> frames;
    for (int i = 0; i < n; ++i) // DC volts, auto range: header bytes that look like digits too
        frames << meterFrame(1, 2, 0, {i % 10, (i + 3) % 10, 4, 5, 6});
    return frames;
}

} // namespace

class TestFrameSplitter : public QObject {
    Q_OBJECT
private slots:
    void lineWithFaults_data();
    void lineWithFaults();
    void readerHeldAtEveryByte_data();
    void readerHeldAtEveryByte();
    void noiseRightBeforeAHeldReader();
    void aLineThatNeverPausesStaysBounded();
};

void TestFrameSplitter::lineWithFaults_data()
{
    // 0 none, 1 noise, 2 partial frame, 3 frames glued, 4 the head of a frame and at once a
    // whole one, 5 noise and at once a frame
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("the meter's pace") << 0 << 250;
    QTest::newRow("the shortest pause") << 0 << 25;
    QTest::newRow("noise between frames") << 1 << 45;
    QTest::newRow("cut frames between frames") << 2 << 45;
    QTest::newRow("frames glued together") << 3 << 45;
    QTest::newRow("a cut frame's head right before a frame") << 4 << 45;
    QTest::newRow("noise right before a frame") << 5 << 45;
}

void TestFrameSplitter::lineWithFaults()
{
    QFETCH(int, fault);
    QFETCH(int, pauseMs);
    std::mt19937 random(7);
    Line line;
    const QList<QByteArray> frames = someFrames(40);
    for (int i = 0; i < frames.size(); ++i) {
        // The frame's header bytes look like digits: taken from the front, the head and the
        // frame's first bytes would pass for a frame.
        if (fault == 4)
            line.send(frames[(i + 1) % frames.size()].left(1 + i % 7));
        if (fault == 5)
            line.send(noise(random, 1 + i % 7));
        line.send(frames[i]);
        if (fault == 3 && i % 2 == 0)
            continue; // the next frame follows at once
        line.pause(pauseMs);
        if (fault == 1)
            line.send(noise(random, 1 + i % 7));
        if (fault == 2)
            line.send(frames[i].left(1 + i % 7));
        if (fault == 1 || fault == 2)
            line.pause(pauseMs);
    }
    QCOMPARE(line.frames, frames);
}

void TestFrameSplitter::readerHeldAtEveryByte_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("heldMs");
    for (int held : {40, 150})
        for (int position = 0; position < 8; ++position)
            QTest::addRow("byte %d, %d ms", position, held) << position << held;
}

void TestFrameSplitter::readerHeldAtEveryByte()
{
    QFETCH(int, position);
    QFETCH(int, heldMs);
    Line line;
    const QList<QByteArray> frames = someFrames(6);
    line.send(frames[0]);
    line.pause(50);
    // Held after the reader took byte `position` of the second frame.
    line.send(frames[1].left(position));
    line.holdReader();
    const qint64 releaseAt = line.nowUs + heldMs * 1000;
    line.send(frames[1].mid(position));
    // The line goes on at the meter's shortest pace while the reader is held.
    for (int i = 2; i < frames.size(); ++i) {
        if (line.nowUs >= releaseAt)
            line.releaseReader();
        line.pause(30);
        if (line.nowUs >= releaseAt)
            line.releaseReader();
        line.send(frames[i]);
    }
    line.releaseReader();
    line.pause(50);
    QCOMPARE(line.frames, frames);
    QCOMPARE(line.stray, QByteArray());
}

void TestFrameSplitter::noiseRightBeforeAHeldReader()
{
    std::mt19937 random(2012);
    for (int n = 1; n <= 7; ++n) {
        for (int round = 0; round < 40; ++round) {
            Line line;
            const QList<QByteArray> frames = someFrames(3);
            line.send(frames[0]);
            line.pause(45);
            // Held after the noise came, or already before it: the pause after it and the
            // next frame come while nobody looks.
            const bool heldBefore = round % 2;
            if (heldBefore)
                line.holdReader();
            const QByteArray burst = noise(random, n);
            line.send(burst);
            line.holdReader();
            line.pause(45);
            line.send(frames[1]);
            line.pause(10);
            // When the reader was held before the noise, the bytes may come in two reads,
            // split anywhere.
            line.releaseReader(heldBefore ? round % (n + 8) : -1);
            line.pause(45);
            line.send(frames[2]);
            line.pause(45);
            QVERIFY2(line.frames == frames,
                qPrintable(QStringLiteral("%1 noise bytes %2").arg(n).arg(burst.toHex(' '))));
            QCOMPARE(line.stray, burst);
        }
    }
}

void TestFrameSplitter::aLineThatNeverPausesStaysBounded()
{
    std::mt19937 random(99);
    Line line;
    line.send(noise(random, 20000));
    QVERIFY(line.frames.isEmpty());
    // Dropped as they pile up: never more than a bounded number wait.
    QVERIFY(line.stray.size() >= 20000 - FrameSplitter::maxWaiting);
    // The same once timing cannot tell: waiting bytes are decided before they pile up.
    line.holdReader();
    line.send(noise(random, 20000));
    line.releaseReader();
    line.send(noise(random, 10));
    QVERIFY(line.frames.isEmpty());
    QVERIFY(line.stray.size() > 36000);
    line.pause(30);
    QCOMPARE(line.stray.size(), 40010);
}

QTEST_GUILESS_MAIN(TestFrameSplitter)
#include "tst_framesplitter.moc"
