// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/framesplitter.h"
#include "core/link/receivebuffer.h"
#include "core/link/serialcomm.h"

#include <QHash>
#include <QStringList>

// A serial component driven by the test: bytes are delivered with an explicit arrival
// time to the same frame splitter and receive buffer as the real component's reader, and
// whole frames are presented through the threshold rule as the real component does.
class FakeSerialComm final : public SerialComm, private FrameSplitter::Output {
    Q_OBJECT
public:
    using SerialComm::SerialComm;

    // Bytes that arrive at nowMs, read by a reader that was watching the line just before.
    void deliver(QByteArrayView bytes, qint64 nowMs);
    // Bytes read at nowMs by a reader that was held up: they waited unseen since its last
    // look at the line.
    void deliverAfterStall(QByteArrayView bytes, qint64 nowMs);
    // The reader sees the line empty at nowMs.
    void lineIdle(qint64 nowMs);
    // Bytes the component presents as they are, bypassing the splitter: for the pipeline's
    // own rule about what waits.
    void present(const QByteArray &bytes);
    void loseDevice(const QString &reason);

    // Devices that refuse to open, with the error they give.
    QHash<QString, OpenError> refusals;
    QStringList opened; // every device path opened, in order
    qint64 frameAge = 0; // what frameAgeMs() says

    void setCommPort(int port) override { m_commPort = port; }
    int CommPort() const override { return m_commPort; }
    void setDevicePath(const QString &path) override { m_devicePath = path; }
    QString devicePath() const override { return m_devicePath; }
    bool setPortOpen(bool open) override;
    bool PortOpen() const override { return m_open; }
    OpenError openError() const override { return m_error; }
    QString errorString() const override { return m_errorString; }
    void setRThreshold(int threshold) override { m_threshold = threshold; }
    int RThreshold() const override { return m_threshold; }
    int InBufferCount() const override { return m_buffer.count(m_threshold, m_lineBytes); }
    void setInBufferCount(int count) override
    {
        if (count == 0)
            m_buffer.clear(m_lineBytes);
    }
    QByteArray Input() override { return m_buffer.takeAll(); }
    int CommEvent() const override { return m_commEvent; }
    qint64 frameAgeMs() const override { return frameAge; }

private:
    void frameFound(QByteArrayView frame, qint64 arrivalUs) override;
    void bytesDiscarded(QByteArrayView, const char *) override { }
    void read(QByteArrayView bytes, qint64 nowMs);

    FrameSplitter m_splitter{*this};
    ReceiveBuffer m_buffer;
    qint64 m_lineBytes = 0;
    int m_commPort = 3;
    QString m_devicePath;
    bool m_open = false;
    int m_threshold = 0;
    int m_commEvent = 0;
    OpenError m_error = OpenError::None;
    QString m_errorString;
};
