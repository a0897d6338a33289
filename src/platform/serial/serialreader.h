// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/serialcomm.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class QThread;

// The thread that reads the serial line. It opens the port itself (SerialLine: 2400 baud
// 8N1, receive only, for this program alone), waits on the line with poll(), stamps every
// read with the monotonic clock the moment it returns, and tells the frames apart there
// (FrameSplitter): a user interface that is busy for a while cannot make the line look quiet
// when it was not. Whole frames and a lost device are handed to the callbacks, on the
// reader's thread.
class SerialReader {
public:
    struct Callbacks {
        std::function<void(const QByteArray &frame, qint64 arrivalMs)> frame;
        std::function<void(const QByteArray &bytes, const char *why)> discarded;
        // The device went away; the port is closed already and the thread ends.
        std::function<void(const QString &reason)> lost;
    };

    struct OpenResult {
        bool ok = false;
        SerialComm::OpenError error = SerialComm::OpenError::None;
        QString reason;
    };

    SerialReader(QString devicePath, Callbacks callbacks);
    // Stops the thread and closes the port.
    ~SerialReader();
    SerialReader(const SerialReader &) = delete;
    SerialReader &operator=(const SerialReader &) = delete;

    // Starts the thread and waits for the port to be open and set up.
    OpenResult start();

    // Every byte taken off the line since the port opened, framed or not.
    qint64 lineBytes() const { return m_lineBytes.load(std::memory_order_relaxed); }

    // The monotonic clock the reader stamps with, in milliseconds.
    static qint64 nowMs();

private:
    void run(std::promise<OpenResult> *opened);

    QString m_devicePath;
    Callbacks m_callbacks;
    std::unique_ptr<QThread> m_thread;
    int m_wake = -1; // an eventfd that ends the thread's wait
    std::atomic<qint64> m_lineBytes{0};
};
