// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The serial communications component the program listens to the meter through.
// It owns one port and never transmits. Its reader tells the frames apart where the bytes
// arrive (FrameSplitter); with RThreshold 8 each OnComm presents one whole frame, with
// RThreshold 0 none is presented and InBufferCount counts what the line brought
// (ReceiveBuffer). Member names are the ones the forms use.
class SerialComm : public QObject {
    Q_OBJECT
public:
    static constexpr int comEvReceive = 2; // CommEvent: the receive threshold was reached

    enum class OpenError { None, NotFound, PermissionDenied, Busy, NameTooLong, Other };

    using QObject::QObject;
    ~SerialComm() override = default;

    // The number of the COM port last chosen, 1..16; a device named otherwise leaves it.
    virtual void setCommPort(int port) = 0;
    virtual int CommPort() const = 0;
    // The device that opening takes, as portDevicePath() gives it for the port's name.
    virtual void setDevicePath(const QString &path) = 0;
    virtual QString devicePath() const = 0;

    // Opening takes the port for this program alone. Returns false when the port could
    // not be opened or closed as asked; openError() and errorString() then tell why.
    virtual bool setPortOpen(bool open) = 0;
    virtual bool PortOpen() const = 0;
    virtual OpenError openError() const = 0;
    virtual QString errorString() const = 0;

    // 0: no receive notifications; n > 0: OnComm once n or more bytes wait.
    virtual void setRThreshold(int threshold) = 0;
    virtual int RThreshold() const = 0;

    virtual int InBufferCount() const = 0;
    // Only 0 is meaningful: discards everything waiting.
    virtual void setInBufferCount(int count) = 0;
    // All waiting bytes, first received first, removed from the buffer.
    virtual QByteArray Input() = 0;
    virtual int CommEvent() const = 0;
    // How long ago, in milliseconds, the last byte of the frame OnComm presents arrived:
    // the reading was received then, even when the program was busy and took it late.
    virtual qint64 frameAgeMs() const = 0;

signals:
    void OnComm();
    // The open device went away (cable pulled, read failure). The port is already closed.
    void deviceLost(const QString &reason);
};
