// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtserialcomm.h"

#include "serialreader.h"

#include "core/link/framelog.h"

QtSerialComm::QtSerialComm(QObject *parent) : SerialComm(parent) { }

// Closing from the destructor must not tell an owner that is being torn down: whatever the
// reader posted is dropped with this object.
QtSerialComm::~QtSerialComm() = default;

void QtSerialComm::fail(OpenError error, const QString &text)
{
    m_openError = error;
    m_errorString = text;
}

qint64 QtSerialComm::lineBytes() const
{
    // Zero while no reader runs, so a closed port has taken no line bytes.
    return m_reader ? m_reader->lineBytes() : 0;
}

bool QtSerialComm::setPortOpen(bool open)
{
    // Closing bumps the generation first, so frames and losses the reader has already queued are
    // ignored by frameArrived and readerLost. Resetting the reader stops its thread and closes the
    // port.
    if (!open) {
        ++m_generation;
        m_reader.reset();
        m_buffer.clear(0);
        return true;
    }
    if (m_reader) {
        fail(OpenError::Other, QStringLiteral("port already open"));
        return false;
    }
    if (m_devicePath.isEmpty()) {
        fail(OpenError::NotFound, QStringLiteral("no device given"));
        return false;
    }
    m_openError = OpenError::None;
    m_errorString.clear();
    // Each open gets a fresh generation, captured by the callbacks. The callbacks run on the
    // reader's thread and only queue the real work onto this object's thread.
    const quint64 generation = ++m_generation;
    SerialReader::Callbacks callbacks;
    callbacks.frame = [this, generation](const QByteArray &frame, qint64 arrivalMs) {
        QMetaObject::invokeMethod(
            this, [=, this] { frameArrived(generation, frame, arrivalMs); }, Qt::QueuedConnection);
    };
    callbacks.discarded = [](const QByteArray &bytes, const char *why) {
        qCDebug(lcFrames).noquote()
            << why << "- discarded" << bytes.size() << "bytes:" << bytes.toHex(' ');
    };
    callbacks.lost = [this, generation](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [=, this] { readerLost(generation, reason); }, Qt::QueuedConnection);
    };
    // The reader is kept only once start reports an open port. On failure it is destroyed here,
    // and its error and reason go into openError and errorString.
    auto reader = std::make_unique<SerialReader>(m_devicePath, std::move(callbacks));
    const SerialReader::OpenResult opened = reader->start();
    if (!opened.ok) {
        fail(opened.error, opened.reason);
        return false;
    }
    m_reader = std::move(reader);
    m_buffer.clear(0);
    return true;
}

void QtSerialComm::frameArrived(quint64 generation, const QByteArray &frame, qint64 arrivalMs)
{
    // Drops frames from an earlier open or frames that arrive after close.
    if (generation != m_generation || !m_reader)
        return;
    // The buffer can refuse a frame when full. OnComm is raised only once the buffer reaches the
    // read threshold.
    if (!m_buffer.addFrame(frame, arrivalMs)) {
        qCDebug(lcFrames).noquote() << "overrun, discarded what waited";
        return;
    }
    if (m_buffer.reachedThreshold(m_threshold)) {
        m_commEvent = comEvReceive;
        emit OnComm();
    }
}

void QtSerialComm::readerLost(quint64 generation, const QString &reason)
{
    if (generation != m_generation || !m_reader)
        return;
    // Moving the generation on makes any frames of this reader still queued be ignored.
    ++m_generation;
    m_reader.reset(); // the reader closed the port already and has ended
    m_buffer.clear(0);
    m_openError = OpenError::Other;
    m_errorString = reason;
    emit deviceLost(reason);
}

int QtSerialComm::InBufferCount() const
{
    return m_buffer.count(m_threshold, lineBytes());
}

void QtSerialComm::setInBufferCount(int count)
{
    if (count != 0)
        return;
    const QByteArray discarded = m_buffer.takeAll();
    m_buffer.clear(lineBytes());
    if (!discarded.isEmpty())
        qCDebug(lcFrames).noquote()
            << "discarded" << discarded.size() << "bytes:" << discarded.toHex(' ');
}

QByteArray QtSerialComm::Input()
{
    return m_buffer.takeAll();
}

qint64 QtSerialComm::frameAgeMs() const
{
    // Both clocks are the reader's monotonic milliseconds. A stamp later than now is clamped to an
    // age of 0.
    return std::max<qint64>(0, SerialReader::nowMs() - m_buffer.arrivalMs());
}
