// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacedline.h"

#include <algorithm>
#include <time.h>

namespace {

// One byte of 10 bits at 2400 baud takes about 4166.7 µs, rounded up here to 4167.
constexpr qint64 kByteUs = 4167;

// The monotonic clock does not jump when the wall clock is set, so the gaps measured between steps
// stay true.
qint64 nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The sleep is absolute, so retrying it after an interruption still wakes at the same moment
// rather than later.
void sleepUntil(qint64 us)
{
    timespec when{};
    when.tv_sec = time_t(us / 1000000);
    when.tv_nsec = long(us % 1000000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) != 0) { }
}

} // namespace

// The cursor moves by the frame's time on the line; an 8-byte frame takes 8 × 4167 = 33336 µs.
void PacedLine::send(const QByteArray &bytes)
{
    m_events.push_back({m_cursorUs, bytes, {}, {}});
    m_cursorUs += kByteUs * bytes.size();
}

// The frame is split only around the action; the cursor still moves by the whole frame's time.
void PacedLine::send(const QByteArray &bytes, qsizetype at, std::function<void()> action)
{
    m_events.push_back({m_cursorUs, bytes.left(at), std::move(action), bytes.mid(at)});
    m_cursorUs += kByteUs * bytes.size();
}

void PacedLine::pause(int ms)
{
    m_cursorUs += qint64(ms) * 1000;
}

// The action takes no line time, so whatever comes next starts at the same planned moment.
void PacedLine::at(std::function<void()> action)
{
    m_events.push_back({m_cursorUs, {}, std::move(action), {}});
}

// The timer flag stops this step from resetting the reference point that later steps wait from.
void PacedLine::after(int ms, std::function<void()> action)
{
    m_events.push_back({m_cursorUs + qint64(ms) * 1000, {}, std::move(action), {}, true});
}

void PacedLine::play()
{
    m_thread = std::thread([this] {
        // Steps in order of their planned time; each waits its planned distance from the
        // step before as it actually ran. A timer is no step: what follows it keeps its
        // distance from the step before the timer.
        std::vector<std::size_t> order(m_events.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The sort is stable, so steps planned for the same moment run in the order they were
        // added.
        std::stable_sort(order.begin(), order.end(),
            [this](std::size_t a, std::size_t b) { return m_events[a].atUs < m_events[b].atUs; });
        qint64 lastPlanned = 0;
        qint64 lastRan = nowUs();
        for (std::size_t i : order) {
            const Event &e = m_events[i];
            // Steps planned at 0 and 33336 µs: if the first ran 5 ms late, the second still waits
            // 33336 µs after the first actually ran.
            sleepUntil(lastRan + (e.atUs - lastPlanned));
            const qint64 ran = nowUs();
            if (!e.bytes.isEmpty())
                m_pty.write(e.bytes);
            if (e.action)
                e.action();
            if (!e.rest.isEmpty())
                m_pty.write(e.rest);
            // A timer leaves lastPlanned and lastRan as they were, so the next step's gap is still
            // measured from the step before the timer.
            if (!e.timer) {
                lastPlanned = e.atUs;
                lastRan = ran;
            }
        }
    });
}

// Does nothing if play() was never called or the thread has already been joined.
void PacedLine::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
