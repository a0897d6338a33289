// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeserialcomm.h"

// The line is marked idle one microsecond before the bytes, so the splitter sees a pause end just
// before them; for nowMs 250 that is idle at 249999 µs and the bytes at 250000 µs.
void FakeSerialComm::deliver(QByteArrayView bytes, qint64 nowMs)
{
    if (!m_open)
        return;
    m_splitter.lineIdle(nowMs * 1000 - 1);
    read(bytes, nowMs);
}

// With no idle mark, these bytes join whatever the splitter already holds, as if they had arrived
// back to back.
void FakeSerialComm::deliverAfterStall(QByteArrayView bytes, qint64 nowMs)
{
    if (m_open)
        read(bytes, nowMs);
}

// Every byte read is counted in m_lineBytes, which InBufferCount and the buffer clears are given;
// times reach the splitter in microseconds.
void FakeSerialComm::read(QByteArrayView bytes, qint64 nowMs)
{
    m_lineBytes += bytes.size();
    m_splitter.bytesRead(bytes, nowMs * 1000);
}

void FakeSerialComm::lineIdle(qint64 nowMs)
{
    if (m_open)
        m_splitter.lineIdle(nowMs * 1000);
}

// A frame the buffer refuses raises nothing. An accepted one raises OnComm only once the buffer
// reaches the threshold, and its arrival is passed on in milliseconds.
void FakeSerialComm::frameFound(QByteArrayView frame, qint64 arrivalUs)
{
    if (!m_buffer.addFrame(frame, arrivalUs / 1000))
        return;
    if (m_buffer.reachedThreshold(m_threshold)) {
        m_commEvent = comEvReceive;
        emit OnComm();
    }
}

// Whatever waited is dropped, and the bytes become one frame stamped at 0. OnComm is raised
// whatever the threshold.
void FakeSerialComm::present(const QByteArray &bytes)
{
    m_buffer.takeAll();
    m_buffer.addFrame(bytes, 0);
    m_commEvent = comEvReceive;
    emit OnComm();
}

// Ends like a close, then records an Other error with the reason before deviceLost is emitted.
void FakeSerialComm::loseDevice(const QString &reason)
{
    m_open = false;
    m_splitter.reset();
    m_buffer.clear(m_lineBytes);
    m_error = OpenError::Other;
    m_errorString = reason;
    emit deviceLost(reason);
}

// Closing always succeeds. Opening fails when the port is already open or its path is in refusals;
// each successful open appends its path to opened.
bool FakeSerialComm::setPortOpen(bool open)
{
    if (!open) {
        m_open = false;
        m_splitter.reset();
        m_buffer.clear(m_lineBytes);
        return true;
    }
    const QString path = devicePath();
    if (m_open) {
        m_error = OpenError::Other;
        m_errorString = QStringLiteral("port already open");
        return false;
    }
    if (auto it = refusals.constFind(path); it != refusals.constEnd()) {
        m_error = *it;
        m_errorString = QStringLiteral("refused");
        return false;
    }
    m_error = OpenError::None;
    m_errorString.clear();
    m_open = true;
    opened << path;
    return true;
}
