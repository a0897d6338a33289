#pragma once

#include "ptypair.h"

#include <QByteArray>

#include <functional>
#include <thread>
#include <vector>

// Plays a line on a pseudo-terminal at the meter's pace, from a thread of its own: each byte
// written on its own once it has come down the line (10 bits at 2400 baud after the one
// before), with the pauses given between; actions run at their place on the line, or some
// time after it while the line goes on. Build the line, then play() it and wait().
//
// A busy machine may run the line late, but never makes a pause shorter than given: each
// step waits its time after the step before it actually ran. The thread asks for real-time
// scheduling, which root gets, so that other processes keeping every core busy delay it
// little.
class PacedLine {
public:
    explicit PacedLine(PtyPair &pty) : m_pty(pty) { }
    ~PacedLine() { wait(); }

    void send(const QByteArray &bytes);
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
        bool timer = false; // an after()
    };
    PtyPair &m_pty;
    std::vector<Event> m_events;
    qint64 m_cursorUs = 0;
    std::thread m_thread;
};
