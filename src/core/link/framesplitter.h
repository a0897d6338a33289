// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Tells the meter's 8-byte frames apart in the bytes read off the line, where they arrive.
//
// The meter pauses between frames for longer than a byte ever waits inside one, so a byte
// that comes after more than 20 ms of quiet starts a new frame, and whatever still waits
// from before it is stray (noise, or the head of a frame that was cut off). The reader
// reports each read with the monotonic time it was made, and each look at the line that
// found nothing waiting. From those the quiet before a read is known within bounds:
//
// - at least (last empty look - last read - one byte time): the line was seen empty, so
//   nothing arrived meanwhile; above 20 ms, the new bytes surely start a frame;
// - at most (now - last empty look - all bytes read since times one byte time), the time
//   those bytes leave over on the line; at 20 ms or below, no pause hides among them.
//
// The bytes since the last pause are kept until the line is next seen quiet, and only then
// told apart: the meter ends every burst with a whole frame and a pause, but a burst may begin
// with the rest of a frame that was cut off (a frame's head, then at once a whole frame), so
// only the burst's end is sure to be a frame's end.
//
// - Where timing shows the whole burst without a pause inside, the frames end where its bytes
//   end, a frame's length apart back from there, and the frame itself decides whether each of
//   them is one: its five digit bytes each hold 0 to 9. Bytes before the first frame, or a
//   frame that fails, are stray; no other alignment is guessed at, so nothing is logged where
//   the frames' own ends do not hold up.
// - Where bytes waited unseen (the whole process was stopped or starved of the processor),
//   timing cannot tell where among them a pause lay. There the waiting bytes are split into
//   frames and stray bytes so that the most frames are found, of known function and range
//   where that decides, and frames end as late as the bytes allow (noise comes before a pause
//   as a frame does; a frame is never cut short to let stray bytes end the run).
class FrameSplitter {
public:
    static constexpr int frameSize = 8;
    static constexpr qint64 byteTimeUs = 4167; // ten bits at 2400 baud
    static constexpr qint64 quietGapUs = 20000;
    static constexpr qsizetype maxWaiting = 4096;

    class Output {
    public:
        virtual ~Output() = default;
        // A whole frame; arrivalUs: when the read that brought its last byte was made.
        virtual void frameFound(QByteArrayView frame, qint64 arrivalUs) = 0;
        virtual void bytesDiscarded(QByteArrayView bytes, const char *why) = 0;
    };

    explicit FrameSplitter(Output &output) : m_output(output) { }

    // The reader looked at the line at nowUs and found nothing waiting.
    void lineIdle(qint64 nowUs);
    // The reader took everything that waited off the line at nowUs.
    void bytesRead(QByteArrayView bytes, qint64 nowUs);
    // Forgets all waiting bytes, as when the port closes.
    void reset();

    // Whether bytes wait for the line to go quiet before they are told apart.
    bool waiting() const { return !m_bytes.isEmpty(); }

private:
    enum class Before { Continues, MaybePause, Pause };

    void lineQuiet();
    // Whether timing shows every waiting byte to follow the one before it without a pause.
    bool timingSure() const;
    void splitFromTheEnd();
    void splitAll();
    void emitFrame(qsizetype at);
    void discard(qsizetype from, qsizetype to, const char *why);
    bool isFrameAt(qsizetype at) const;
    int knownAt(qsizetype at) const;

    Output &m_output;
    QByteArray m_bytes; // waiting since the last sure boundary
    std::vector<qint64> m_readUs; // per byte: when its read was made
    std::vector<bool> m_maybeStart; // per byte: a pause may lie right before it
    bool m_anyRead = false;
    qint64 m_lastReadUs = 0;
    qint64 m_lastEmptyUs = 0; // when the line was last seen empty
    qint64 m_bytesSinceEmpty = 0;
};
