// SPDX-License-Identifier: GPL-3.0-or-later
#include "framesplitter.h"

#include "meterframe.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const kQuietGap = "quiet gap";
const char *const kNoFrame = "not a frame";
const char *const kNoPause = "no pause on the line";

} // namespace

void FrameSplitter::lineIdle(qint64 nowUs)
{
    if (nowUs <= m_lastEmptyUs)
        return;
    m_lastEmptyUs = nowUs;
    m_bytesSinceEmpty = 0;
    // Seen empty now: nothing arrived since the last read.
    if (waiting() && m_lastEmptyUs - m_lastReadUs - byteTimeUs > quietGapUs)
        lineQuiet();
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
    if (before == Before::Pause && waiting())
        lineQuiet();

    const bool first = !waiting();
    m_bytes.append(bytes);
    m_readUs.insert(m_readUs.end(), std::size_t(k), nowUs);
    for (qint64 i = 0; i < k; ++i)
        m_maybeStart.push_back(i == 0 ? before == Before::MaybePause : maybeHidden);
    if (first)
        m_maybeStart[0] = true; // the burst starts something, a frame or stray bytes

    m_anyRead = true;
    m_lastReadUs = nowUs;
    // Bytes that pile up are decided before they grow too many: a line seen never to pause
    // is no meter's, and its bytes are dropped; bytes that waited unseen are split with what
    // there is.
    if (m_bytes.size() > maxWaiting) {
        if (timingSure())
            discard(0, m_bytes.size(), kNoPause);
        else
            splitAll();
        reset();
    }
}

bool FrameSplitter::timingSure() const
{
    return m_maybeStart.size() <= 1
        || std::find(m_maybeStart.begin() + 1, m_maybeStart.end(), true) == m_maybeStart.end();
}

void FrameSplitter::reset()
{
    m_bytes.clear();
    m_readUs.clear();
    m_maybeStart.clear();
}

// The waiting bytes end at a pause: they are told apart now.
void FrameSplitter::lineQuiet()
{
    if (timingSure())
        splitFromTheEnd();
    else
        splitAll();
    reset();
}

// A burst seen whole, without a pause inside: frames end where it ends, a frame's length
// apart; each is one only if its digit bytes say so.
void FrameSplitter::splitFromTheEnd()
{
    qsizetype end = m_bytes.size();
    while (end >= frameSize && isFrameAt(end - frameSize))
        end -= frameSize;
    discard(0, end, end >= frameSize ? kNoFrame : kQuietGap);
    for (qsizetype at = end; at < m_bytes.size(); at += frameSize)
        emitFrame(at);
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
