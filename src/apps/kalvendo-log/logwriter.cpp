// SPDX-License-Identifier: GPL-3.0-or-later
#include "logwriter.h"

#include "core/files/nativename.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// How often a FIFO without a reader is opened again while waiting for one.
constexpr int kReaderLookMs = 100;

// Whether the wake descriptor became readable within ms (-1: wait for it alone).
bool wokenWithin(int wakeFd, int ms)
{
    pollfd fd{wakeFd, POLLIN, 0};
    int n;
    do
        n = ::poll(&fd, wakeFd >= 0 ? 1 : 0, ms);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

} // namespace

LogWriter::~LogWriter()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

LogWriter::Result LogWriter::openFile(const QString &path, QString *error, QString *notice)
{
    const QByteArray native = nativeName(path);
    m_name = shownName(path);
    // Without O_NONBLOCK, opening a FIFO that nobody reads would wait where no signal can end
    // the wait; with it the open fails (ENXIO) until a reader comes.
    int fd;
    for (;;) {
        fd = ::open(
            native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0 || (errno != EINTR && errno != ENXIO))
            break;
        if (errno == ENXIO && wokenWithin(m_wakeFd, kReaderLookMs))
            return Result::Interrupted;
    }
    if (fd < 0) {
        *error = QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2")
                     .arg(m_name, systemError(errno));
        return Result::Failed;
    }
    m_fd = fd;
    m_ownFd = true;
    inspect(notice);
    return Result::Written;
}

void LogWriter::useStandardOutput(QString *notice)
{
    m_fd = STDOUT_FILENO;
    m_ownFd = false;
    m_name = QStringLiteral("die Standardausgabe");
    inspect(notice);
}

void LogWriter::inspect(QString *notice)
{
    struct stat st { };
    const bool known = ::fstat(m_fd, &st) == 0;
    m_regular = known && S_ISREG(st.st_mode);
    m_socket = known && S_ISSOCK(st.st_mode);
    // A file that already holds lines goes on without a second header; so does standard
    // output redirected to the end of one (>>).
    const int flags = ::fcntl(m_fd, F_GETFL);
    const bool appends = m_ownFd || (flags >= 0 && (flags & O_APPEND));
    qint64 size = known ? st.st_size : 0;
    if (m_regular && appends && size > 0 && removePartialLine(size, notice))
        size = ::lseek(m_fd, 0, SEEK_END);
    m_wantsHeader = !(m_regular && appends && size > 0);
}

// Cuts the file back to its last line end. Returns whether it cut anything.
bool LogWriter::removePartialLine(qint64 size, QString *notice)
{
    // The descriptor only writes; the file is read through a descriptor of its own.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const int reader = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (reader < 0)
        return false;
    const auto closeReader = qScopeGuard([reader] { ::close(reader); });
    char last = '\n';
    if (::pread(reader, &last, 1, size - 1) != 1 || last == '\n')
        return false;
    // Looks back a block at a time for the line end before the partial line.
    qint64 keep = 0;
    char block[4096];
    for (qint64 end = size; end > 0 && keep == 0;) {
        const qint64 start = std::max<qint64>(0, end - qint64(sizeof block));
        const ssize_t n = ::pread(reader, block, size_t(end - start), start);
        if (n <= 0)
            return false;
        for (qint64 i = n - 1; i >= 0; --i) {
            if (block[i] == '\n') {
                keep = start + i + 1;
                break;
            }
        }
        end = start;
    }
    // A file that is no text of lines at all (nothing but one partial line) is cut to
    // nothing, and the run writes its header anew.
    if (::ftruncate(m_fd, keep) != 0)
        return false;
    *notice = QStringLiteral("%1 endete mitten in einer Zeile, wohl nach einem Absturz oder "
                             "einer vollen Platte: Die unvollständige letzte Zeile (%2 Bytes) "
                             "wurde entfernt.")
                  .arg(m_name)
                  .arg(size - keep);
    return true;
}

LogWriter::Result LogWriter::write(const QByteArray &bytes, QString *error, int timeoutMs)
{
    if (m_regular)
        return writeToFile(bytes, error) ? Result::Written : Result::Failed;
    return writeToStream(bytes, error, timeoutMs);
}

bool LogWriter::writeToFile(const QByteArray &bytes, QString *error)
{
    struct stat st { };
    const qint64 before = ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error
                = QStringLiteral("Schreiben in %1 misslungen: %2").arg(m_name, systemError(errno));
            // What went in of the line comes out again: the file ends at a line end.
            if (left < bytes.size() && (before < 0 || ::ftruncate(m_fd, before) != 0))
                *error += QStringLiteral(" Die Datei endet mit einer unvollständigen Zeile.");
            return false;
        }
        at += n;
        left -= n;
    }
    m_dirty = true;
    return true;
}

// A pipe, FIFO, socket or terminal: written to only once it says it takes bytes, so that a
// stopped reader is waited for here, where the wake descriptor can end the wait. A line of up
// to PIPE_BUF bytes goes into a pipe whole or not at all.
LogWriter::Result LogWriter::writeToStream(const QByteArray &bytes, QString *error, int timeoutMs)
{
    const QDeadlineTimer deadline
        = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (m_wakeFd >= 0 && (fds[1].revents & POLLIN))
            return Result::Interrupted;
        if (ready == 0)
            return Result::Interrupted; // the time given is over
        const size_t chunk = size_t(std::min<qsizetype>(left, PIPE_BUF));
        const ssize_t n = m_socket ? ::send(m_fd, at, chunk, MSG_DONTWAIT | MSG_NOSIGNAL)
                                   : ::write(m_fd, at, chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            *error
                = QStringLiteral("Schreiben in %1 misslungen: %2").arg(m_name, systemError(errno));
            return Result::Failed;
        }
        at += n;
        left -= n;
    }
    return Result::Written;
}

bool LogWriter::sync(QString *error)
{
    if (!m_regular || !m_dirty)
        return true;
    if (::fdatasync(m_fd) != 0) {
        *error = QStringLiteral("Sichern von %1 auf die Platte misslungen: %2")
                     .arg(m_name, systemError(errno));
        return false;
    }
    m_dirty = false;
    return true;
}

bool LogWriter::close(QString *error)
{
    if (m_fd < 0)
        return true;
    bool ok = sync(error);
    if (m_ownFd) {
        if (::close(m_fd) != 0 && ok) {
            *error
                = QStringLiteral("Schließen von %1 misslungen: %2").arg(m_name, systemError(errno));
            ok = false;
        }
    }
    m_fd = -1;
    return ok;
}
