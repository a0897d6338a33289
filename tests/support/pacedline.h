// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ptypair.h"

#include <QByteArray>

#include <functional>
#include <thread>
#include <vector>

// Plays a line on a pseudo-terminal at the meter's pace, from a thread of its own: the
// bytes of each send() in one write, then the time they take on the line (10 bits a byte at
// 2400 baud), then the pauses given. Actions run at their place on the line, or some time
// after it while the line goes on. Build the line, then play() it and wait().
//
// A machine that is busy, or a virtual machine whose processor is taken away now and then,
// may run the line late. That only ever makes a pause longer: each step waits its time
// after the step before it actually ran, and no step ever waits inside a frame, whose bytes
// always come together.
class PacedLine {
public:
    explicit PacedLine(PtyPair &pty) : m_pty(pty) { }
    ~PacedLine() { wait(); }

    void send(const QByteArray &bytes);
    // The bytes up to `at`, the action, and the rest at once: something happens to the
    // program while it has the first part of a frame.
    void send(const QByteArray &bytes, qsizetype at, std::function<void()> action);
    void pause(int ms);
    // Runs here on the line, in the line's thread.
    void at(std::function<void()> action);
    // Runs ms after this place on the line, while the line goes on.
    void after(int ms, std::function<void()> action);

    void play();
    void wait();
    // How long the line takes, in milliseconds, when nothing runs late.
    qint64 lengthMs() const { return m_cursorUs / 1000; }

private:
    struct Event {
        qint64 atUs;
        QByteArray bytes;
        std::function<void()> action;
        QByteArray rest; // written right after the action
        bool timer = false; // an after()
    };
    PtyPair &m_pty;
    std::vector<Event> m_events;
    qint64 m_cursorUs = 0;
    std::thread m_thread;
};
