// SPDX-License-Identifier: GPL-3.0-or-later
#include "logwriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LogWriter::~LogWriter()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

bool LogWriter::openFile(const QString &path, QString *error)
{
    const QByteArray native = path.toLocal8Bit();
    int fd;
    do
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2")
                     .arg(path, systemError(errno));
        return false;
    }
    m_fd = fd;
    m_ownFd = true;
    m_name = path;
    inspect();
    return true;
}

void LogWriter::useStandardOutput()
{
    m_fd = STDOUT_FILENO;
    m_ownFd = false;
    m_name = QStringLiteral("die Standardausgabe");
    inspect();
}

void LogWriter::inspect()
{
    struct stat st { };
    const bool regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    m_syncs = regular;
    // A file that already holds lines goes on without a second header; so does standard
    // output redirected to the end of one (>>).
    const int flags = ::fcntl(m_fd, F_GETFL);
    const bool appends = m_ownFd || (flags >= 0 && (flags & O_APPEND));
    m_wantsHeader = !(regular && appends && st.st_size > 0);
}

bool LogWriter::write(const QByteArray &bytes, QString *error)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error
                = QStringLiteral("Schreiben in %1 misslungen: %2").arg(m_name, systemError(errno));
            return false;
        }
        at += n;
        left -= n;
    }
    m_dirty = true;
    return true;
}

bool LogWriter::sync(QString *error)
{
    if (!m_syncs || !m_dirty)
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
