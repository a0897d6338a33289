// SPDX-License-Identifier: GPL-3.0-or-later
#include "serialreader.h"

#include "serialline.h"

#include "core/link/framesplitter.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {

qint64 monotonicUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// While bytes wait to be told apart, the line is looked at even when nothing arrives, so
// that the pause after them is seen: the first look comes when it can show one, a byte time
// and the quiet gap after the last read, then every 10 ms. Once they are told apart nothing
// is looked at until bytes come again; the wake they cause tells when they began (see
// run()). Every look wakes the processor, so there are no more than these.
constexpr qint64 kFirstLookUs = FrameSplitter::byteTimeUs + FrameSplitter::quietGapUs + 500;
constexpr qint64 kLookUs = 10000;
constexpr qint64 kIdleLookUs = 500000;

class Splitting final : public FrameSplitter::Output {
public:
    explicit Splitting(const SerialReader::Callbacks &callbacks) : m_callbacks(callbacks) { }
    void frameFound(QByteArrayView frame, qint64 arrivalUs) override
    {
        m_callbacks.frame(frame.toByteArray(), arrivalUs / 1000);
    }
    void bytesDiscarded(QByteArrayView bytes, const char *why) override
    {
        if (m_callbacks.discarded)
            m_callbacks.discarded(bytes.toByteArray(), why);
    }

private:
    const SerialReader::Callbacks &m_callbacks;
};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SerialReader::SerialReader(QString devicePath, Callbacks callbacks)
    : m_devicePath(std::move(devicePath)), m_callbacks(std::move(callbacks))
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SerialReader::~SerialReader()
{
    if (m_thread) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread->wait();
    }
    if (m_wake >= 0)
        ::close(m_wake);
}

qint64 SerialReader::nowMs()
{
    return monotonicUs() / 1000;
}

SerialReader::OpenResult SerialReader::start()
{
    if (m_wake < 0)
        return {false, SerialComm::OpenError::Other, systemReason(errno)};
    std::promise<OpenResult> opened;
    std::future<OpenResult> result = opened.get_future();
    m_thread.reset(QThread::create([this, &opened] { run(&opened); }));
    m_thread->setObjectName(QStringLiteral("kalvendo-line"));
    m_thread->start();
    OpenResult r = result.get();
    if (!r.ok) {
        m_thread->wait();
        m_thread.reset();
    }
    return r;
}

void SerialReader::run(std::promise<OpenResult> *opened)
{
    SerialLine line;
    SerialLine::Failure failure;
    if (!line.open(m_devicePath, &failure)) {
        opened->set_value({false, failure.error, failure.reason});
        return;
    }
    const int fd = line.fd();
    opened->set_value({true, SerialComm::OpenError::None, {}});

    Splitting output(m_callbacks);
    FrameSplitter splitter(output);
    qint64 lastByteUs = monotonicUs();
    splitter.lineIdle(lastByteUs);
    bool seenEmptySinceRead = true;
    char buffer[1024];
    for (;;) {
        const qint64 before = monotonicUs();
        qint64 waitUs = kIdleLookUs;
        if (splitter.waiting())
            waitUs = seenEmptySinceRead ? kLookUs
                                        : std::max<qint64>(0, lastByteUs + kFirstLookUs - before);
        const timespec wait{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, &wait, nullptr);
        const qint64 now = monotonicUs();
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            line.close();
            m_callbacks.lost(systemReason(error));
            return;
        }
        if (fds[1].revents)
            break; // asked to stop
        if (ready == 0) {
            // Seen empty: the time is taken before the look, so that a processor taken
            // away in between cannot make the line look quiet for longer than it was.
            int waiting = 0;
            if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0) {
                splitter.lineIdle(now);
                seenEmptySinceRead = true;
            }
            continue;
        }
        // A pulled cable: the read fails, or ends (a hung-up pseudo-terminal), or the line
        // reports a hang-up. Close at once, so that nothing reads a dead line in a loop.
        int error = EIO;
        if (fds[0].revents & POLLIN) {
            // The first bytes after a pause that was told apart wake the reader as they come:
            // the line was empty until the bytes waiting now had time to arrive.
            if (!splitter.waiting()) {
                int waiting = 0;
                if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0)
                    splitter.lineIdle(now - qint64(waiting) * FrameSplitter::byteTimeUs);
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                const qint64 readAt = monotonicUs(); // no byte of them came later
                m_lineBytes.fetch_add(n, std::memory_order_relaxed);
                lastByteUs = readAt;
                seenEmptySinceRead = false;
                splitter.bytesRead(QByteArrayView(buffer, n), readAt);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n < 0)
                error = errno;
        }
        line.close();
        m_callbacks.lost(systemReason(error));
        return;
    }
}
