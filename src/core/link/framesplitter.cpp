// SPDX-License-Identifier: GPL-3.0-or-later
#include "framesplitter.h"

#include "meterframe.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const kQuietGap = "quiet gap";
const char *const kNoFrame = "not a frame";

} // namespace

void FrameSplitter::lineIdle(qint64 nowUs)
{
    if (nowUs <= m_lastEmptyUs)
        return;
    m_lastEmptyUs = nowUs;
    m_bytesSinceEmpty = 0;
    // Seen empty now: nothing arrived since the last read.
    if ((waiting() || m_frontIsStray) && m_lastEmptyUs - m_lastReadUs - byteTimeUs > quietGapUs)
        lineQuiet(kQuietGap);
}

void FrameSplitter::bytesRead(QByteArrayView bytes, qint64 nowUs)
{
    const qint64 k = bytes.size();
    if (k == 0)
        return;
    // Everything read since the line was last seen empty came in after that look, one
    // byte time apart at least. The time left over is the most that pauses among those
    // bytes can add up to; the bytes of a read after a stall may hide them anywhere.
    m_bytesSinceEmpty += k;
    const bool maybeHidden = nowUs - m_lastEmptyUs - m_bytesSinceEmpty * byteTimeUs > quietGapUs;
    Before before = Before::Pause;
    if (m_anyRead
        && !(
            m_lastEmptyUs > m_lastReadUs && m_lastEmptyUs - m_lastReadUs - byteTimeUs > quietGapUs))
        before = maybeHidden ? Before::MaybePause : Before::Continues;
    if (before == Before::Pause && (waiting() || m_frontIsStray))
        lineQuiet(kQuietGap);

    const qsizetype first = m_bytes.size();
    m_bytes.append(bytes);
    m_readUs.insert(m_readUs.end(), std::size_t(k), nowUs);
    for (qint64 i = 0; i < k; ++i)
        m_maybeStart.push_back(i == 0 ? before == Before::MaybePause : maybeHidden);
    if (first == 0) {
        // In front, the bytes start something, a frame or stray bytes; unless they surely
        // go on with stray bytes dropped before them.
        if (!(m_frontIsStray && before == Before::Continues)) {
            m_frontIsStray = false;
            m_maybeStart[0] = true;
        }
    }

    m_anyRead = true;
    m_lastReadUs = nowUs;
    settle();
}

void FrameSplitter::reset()
{
    m_bytes.clear();
    m_readUs.clear();
    m_maybeStart.clear();
    m_frontIsStray = false;
    m_undecided = false;
}

// Takes what is already sure: a frame in front whose bytes timing shows to belong together,
// or stray bytes in front up to where a pause may lie.
void FrameSplitter::settle()
{
    while (waiting()) {
        if (m_frontIsStray) {
            const auto next = std::find(m_maybeStart.begin() + 1, m_maybeStart.end(), true);
            const qsizetype until = qsizetype(next - m_maybeStart.begin());
            discard(0, until, kNoFrame);
            dropFront(until);
            if (!waiting())
                return; // stray bytes go on until the line is quiet
            m_frontIsStray = false;
            continue;
        }
        if (m_undecided) {
            if (m_bytes.size() > maxWaiting)
                lineQuiet(kQuietGap); // a line that never pauses; decide with what there is
            return;
        }
        if (m_bytes.size() < frameSize)
            return;
        if (std::find(m_maybeStart.begin() + 1, m_maybeStart.begin() + frameSize, true)
            != m_maybeStart.begin() + frameSize) {
            m_undecided = true;
            continue;
        }
        if (isFrameAt(0)) {
            emitFrame(0);
            dropFront(frameSize);
            if (waiting())
                m_maybeStart[0] = true; // right after a frame
        } else {
            m_frontIsStray = true;
        }
    }
}

void FrameSplitter::lineQuiet(const char *why)
{
    if (m_frontIsStray)
        discard(0, m_bytes.size(), why);
    else
        splitAll();
    reset();
}

// Splits the waiting bytes, which end at a pause, into frames and stray bytes: the most
// frames, then the most of known function and range, then the latest. A frame may start
// in front, where a pause may lie, or right after another frame.
void FrameSplitter::splitAll()
{
    const qsizetype n = m_bytes.size();
    struct Choice {
        int score = 0;
        qsizetype next = 0; // where the next piece starts
        bool frame = false;
    };
    std::vector<Choice> best(std::size_t(n) + 1);
    // The best score from a start at or after i, and that start: stray bytes before it.
    std::vector<std::pair<int, qsizetype>> bestStart(std::size_t(n) + 2, {0, n});
    for (qsizetype i = n - 1; i >= 0; --i) {
        Choice &c = best[std::size_t(i)];
        // Stray bytes from i up to the best later start; ties go to the later frame.
        c = {bestStart[std::size_t(i) + 1].first, bestStart[std::size_t(i) + 1].second, false};
        if (i + frameSize <= n && isFrameAt(i)) {
            const int score = 1000 + knownAt(i) + best[std::size_t(i + frameSize)].score;
            if (score > c.score)
                c = {score, i + frameSize, true};
        }
        bestStart[std::size_t(i)] = bestStart[std::size_t(i) + 1];
        if (m_maybeStart[std::size_t(i)] && c.score >= bestStart[std::size_t(i)].first)
            bestStart[std::size_t(i)] = {c.score, i};
    }
    qsizetype at = 0;
    while (at < n) {
        const Choice &c = best[std::size_t(at)];
        if (c.frame)
            emitFrame(at);
        else
            discard(at, c.next, kQuietGap);
        at = c.next;
    }
}

void FrameSplitter::emitFrame(qsizetype at)
{
    m_output.frameFound(QByteArrayView(m_bytes.constData() + at, frameSize),
        m_readUs[std::size_t(at + frameSize - 1)]);
}

void FrameSplitter::discard(qsizetype from, qsizetype to, const char *why)
{
    if (to > from)
        m_output.bytesDiscarded(QByteArrayView(m_bytes.constData() + from, to - from), why);
}

void FrameSplitter::dropFront(qsizetype count)
{
    m_bytes.remove(0, count);
    m_readUs.erase(m_readUs.begin(), m_readUs.begin() + count);
    m_maybeStart.erase(m_maybeStart.begin(), m_maybeStart.begin() + count);
}

bool FrameSplitter::isFrameAt(qsizetype at) const
{
    return holdsDisplayDigits(reinterpret_cast<const std::uint8_t *>(m_bytes.constData() + at));
}

int FrameSplitter::knownAt(qsizetype at) const
{
    MeterFrame frame;
    std::memcpy(frame.data(), m_bytes.constData() + at, frameSize);
    return decodeFrame(frame).knownRange ? 1 : 0;
}
