// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <utility>

// The receive buffer as the rest of the program sees it. The line's reader tells the
// frames apart where the bytes arrive (FrameSplitter) and hands over whole frames, one at
// a time; the program takes them from here through the serial component's members.
//
// With frame reception on (a receive threshold above 0), the buffer holds the frames handed
// over and not yet taken: OnComm presents each as it comes, so it finds exactly its 8 bytes.
// With reception off, the resynchronisation asks whether anything at all came since it last
// emptied the buffer, so every byte the reader took off the line counts, framed or not.
class ReceiveBuffer {
public:
    static constexpr qsizetype capacity = 1024;

    // A whole frame from the reader; arrivalMs on the monotonic clock. Returns false when
    // the buffer overran: nobody took the frames in time and they were all dropped.
    bool addFrame(QByteArrayView frame, qint64 arrivalMs)
    {
        if (m_bytes.size() + frame.size() > capacity) {
            m_bytes.clear();
            return false;
        }
        m_bytes.append(frame);
        m_arrivalMs = arrivalMs;
        return true;
    }

    // lineBytes: every byte the reader has taken off the line since the port opened.
    int count(int threshold, qint64 lineBytes) const
    {
        if (threshold > 0)
            return int(m_bytes.size());
        return int(std::max<qint64>(m_bytes.size(), lineBytes - m_lineBytesAtClear));
    }
    bool reachedThreshold(int threshold) const
    {
        return threshold > 0 && m_bytes.size() >= threshold;
    }

    void clear(qint64 lineBytes)
    {
        m_bytes.clear();
        m_lineBytesAtClear = lineBytes;
    }
    QByteArray takeAll() { return std::exchange(m_bytes, {}); }

    // When the last byte of the newest frame arrived.
    qint64 arrivalMs() const { return m_arrivalMs; }

private:
    QByteArray m_bytes;
    qint64 m_arrivalMs = 0;
    qint64 m_lineBytesAtClear = 0;
};
