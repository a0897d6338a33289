/*
 * Wraps a QSerialPort as the receive-only serial component. Opening sets the port name, opens
 * read-only and sets 2400 baud 8N1, and records any failure in openError and errorString. Each
 * readyRead appends the bytes to the receive buffer, stamped with the elapsed timer, and raises
 * OnComm once the threshold is reached; read or resource errors close the port and emit
 * deviceLost.
 */
#pragma once

#include "meterlink/receivebuffer.h"
#include "meterlink/serialcomm.h"

#include <QElapsedTimer>
#include <QSerialPort>

// The serial component over QSerialPort: 2400 baud 8N1, raw bytes, receive only.
// Notifications arrive on the thread the object lives in, the user-interface thread.
class QtSerialComm final : public SerialComm {
    Q_OBJECT
public:
    // When the buffer holds more bytes than this, readArrived drops all of them as an overrun,
    // before any OnComm.
    static constexpr int receiveBufferSize = 1024;
    static constexpr int initialCommPort = 3;

    explicit QtSerialComm(QObject *parent = nullptr);
    ~QtSerialComm() override;

    void setCommPort(int port) override { m_commPort = port; }
    int CommPort() const override { return m_commPort; }
    void setDevicePath(const QString &path) override { m_devicePath = path; }
    QString devicePath() const override { return m_devicePath; }

    bool setPortOpen(bool open) override;
    bool PortOpen() const override { return m_port.isOpen(); }
    OpenError openError() const override { return m_openError; }
    QString errorString() const override { return m_errorString; }

    void setRThreshold(int threshold) override { m_threshold = threshold; }
    int RThreshold() const override { return m_threshold; }

    int InBufferCount() const override { return m_buffer.size(); }
    void setInBufferCount(int count) override;
    QByteArray Input() override;
    int CommEvent() const override { return m_commEvent; }

private:
    void readArrived();
    void errorOccurred(QSerialPort::SerialPortError error);
    bool configureLine();
    void fail(OpenError error, const QString &text);

    QSerialPort m_port;
    ReceiveBuffer m_buffer;
    // Started in the constructor, so its stamps count milliseconds since creation.
    QElapsedTimer m_monotonic;
    int m_commPort = initialCommPort;
    QString m_devicePath;
    // Zero means OnComm is never raised.
    int m_threshold = 0;
    int m_commEvent = 0;
    OpenError m_openError = OpenError::None;
    QString m_errorString;
};
