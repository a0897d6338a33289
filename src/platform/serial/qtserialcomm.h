// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/receivebuffer.h"
#include "core/link/serialcomm.h"

#include <memory>

class SerialReader;

// The serial component: a reader thread on the line (SerialReader) that hands whole frames
// to the thread this object lives in, the user-interface thread, where they wait in the
// receive buffer and OnComm presents them one at a time.
class QtSerialComm final : public SerialComm {
    Q_OBJECT
public:
    static constexpr int initialCommPort = 3;

    explicit QtSerialComm(QObject *parent = nullptr);
    ~QtSerialComm() override;

    void setCommPort(int port) override { m_commPort = port; }
    int CommPort() const override { return m_commPort; }
    void setDevicePath(const QString &path) override { m_devicePath = path; }
    QString devicePath() const override { return m_devicePath; }

    bool setPortOpen(bool open) override;
    bool PortOpen() const override { return m_reader != nullptr; }
    OpenError openError() const override { return m_openError; }
    QString errorString() const override { return m_errorString; }

    void setRThreshold(int threshold) override { m_threshold = threshold; }
    int RThreshold() const override { return m_threshold; }

    int InBufferCount() const override;
    void setInBufferCount(int count) override;
    QByteArray Input() override;
    int CommEvent() const override { return m_commEvent; }
    qint64 frameAgeMs() const override;

private:
    void frameArrived(quint64 generation, const QByteArray &frame, qint64 arrivalMs);
    void readerLost(quint64 generation, const QString &reason);
    void fail(OpenError error, const QString &text);
    qint64 lineBytes() const;

    std::unique_ptr<SerialReader> m_reader;
    quint64 m_generation = 0; // frames of a port closed meanwhile are dropped
    ReceiveBuffer m_buffer;
    int m_commPort = initialCommPort;
    QString m_devicePath;
    int m_threshold = 0;
    int m_commEvent = 0;
    OpenError m_openError = OpenError::None;
    QString m_errorString;
};
