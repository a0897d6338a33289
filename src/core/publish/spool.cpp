// SPDX-License-Identifier: GPL-3.0-or-later
#include "spool.h"

#include "core/files/nativename.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to be called before any other call can change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The spool keeps no more than this many bytes acknowledged at its front: once everything
// in it is acknowledged and it has grown past this, it starts again empty.
constexpr qint64 kRestartAfter = 1 << 20;

// For "/a/b/c" it makes "/a" and "/a/b" with 0755, ignoring their results, then "/a/b/c" with
// 0700; an existing last folder counts as success and keeps its mode. Searching from index 1 skips
// the leading slash.
bool makeFolder(const QByteArray &folder)
{
    // Every missing folder on the way, the last for this user alone.
    for (qsizetype at = folder.indexOf('/', 1); at > 0; at = folder.indexOf('/', at + 1))
        ::mkdir(folder.left(at).constData(), 0755);
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

Spool::~Spool()
{
    for (int fd : {m_fd, m_ackFd})
        if (fd >= 0)
            ::close(fd);
}

bool Spool::open(const QString &folder, const QString &meter, QString *error)
{
    const QByteArray base = nativeName(folder);
    m_name = shownName(folder) + u'/' + meter + QStringLiteral(".spool");
    if (!makeFolder(base)) {
        *error = QStringLiteral("Der Spool-Ordner %1 lässt sich nicht anlegen: %2")
                     .arg(shownName(folder), systemError());
        return false;
    }
    const QByteArray path = base + '/' + meter.toUtf8() + ".spool";
    // O_APPEND puts every write at the end of the message file; the ".sent" file beside it holds
    // the acknowledged length as text.
    m_fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    m_ackFd = ::open((path + ".sent").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0 || m_ackFd < 0) {
        *error
            = QStringLiteral("Der Spool %1 lässt sich nicht öffnen: %2").arg(m_name, systemError());
        return false;
    }
    struct stat st { };
    ::fstat(m_fd, &st);
    m_size = st.st_size;
    // A line cut off by a crash was never whole: it goes.
    char last = '\n';
    // Example: "a\nbc" has size 4 and ends in 'c'; keep steps back from 3 to 2, where the byte
    // before is '\n', and the file is cut to "a\n".
    if (m_size > 0 && ::pread(m_fd, &last, 1, m_size - 1) == 1 && last != '\n') {
        qint64 keep = m_size - 1;
        char c = 0;
        while (keep > 0 && ::pread(m_fd, &c, 1, keep - 1) == 1 && c != '\n')
            --keep;
        if (::ftruncate(m_fd, keep) == 0)
            m_size = keep;
    }
    char text[32] = {};
    const ssize_t n = ::pread(m_ackFd, text, sizeof text - 1, 0);
    // Trimmed because writeAcknowledged() pads the number with blanks, and capped at the file's
    // size because that file may just have been cut. An empty or unparsable file gives 0, so
    // everything is sent again.
    m_acknowledged
        = n > 0 ? std::min<qint64>(QByteArray(text, n).trimmed().toLongLong(), m_size) : 0;
    return true;
}

bool Spool::append(const QByteArray &message, QString *error)
{
    const QByteArray line = message + '\n';
    // A short write is cut back to m_size, the end of the last whole line, which has not been
    // advanced yet.
    if (::write(m_fd, line.constData(), size_t(line.size())) != line.size()) {
        *error
            = QStringLiteral("Schreiben in den Spool %1 misslungen: %2").arg(m_name, systemError());
        // The spool holds whole lines only.
        if (::ftruncate(m_fd, m_size) != 0)
            *error += QStringLiteral(" Der Spool endet mit einer unvollständigen Zeile.");
        return false;
    }
    m_size += line.size();
    m_dirty = true;
    return true;
}

// Example: from 0 over "ab\ncd\n" it returns ("ab", 3) and ("cd", 6); each end is the offset just
// past the newline.
QList<Spool::Entry> Spool::read(qint64 from, int max) const
{
    QList<Entry> entries;
    QByteArray chunk;
    qint64 at = from;
    char buffer[16384];
    while (entries.size() < max && at < m_size) {
        // Reading continues after the bytes already buffered; a line with no newline yet stays in
        // chunk, and at marks where it begins.
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, at + chunk.size());
        if (n <= 0)
            break;
        chunk.append(buffer, n);
        qsizetype start = 0;
        for (qsizetype end = chunk.indexOf('\n'); end >= 0 && entries.size() < max;
             end = chunk.indexOf('\n', start)) {
            entries.append({chunk.mid(start, end - start), at + end + 1});
            start = end + 1;
        }
        at += start;
        chunk.remove(0, start);
    }
    return entries;
}

void Spool::acknowledge(qint64 end)
{
    // Acknowledgements only move forward; an older or equal end is ignored.
    if (end <= m_acknowledged)
        return;
    m_acknowledged = std::min(end, m_size);
    m_dirty = true;
}

bool Spool::startAgainIfAllSent()
{
    // Only when everything is acknowledged and the file exceeds 1 MiB; a failed truncate leaves
    // the spool as it was.
    if (!allSent() || m_size <= kRestartAfter || ::ftruncate(m_fd, 0) != 0)
        return false;
    m_size = 0;
    m_acknowledged = 0;
    // Dirty so that sync() writes 0 to the acknowledged file.
    m_dirty = true;
    return true;
}

bool Spool::writeAcknowledged()
{
    // Always 21 bytes at offset 0, so a shorter number overwrites every digit of a longer one; 19
    // digits, the most a qint64 needs, fit.
    const QByteArray text = QByteArray::number(m_acknowledged).leftJustified(20, ' ') + '\n';
    return ::pwrite(m_ackFd, text.constData(), size_t(text.size()), 0) == text.size();
}

bool Spool::sync(QString *error)
{
    if (!m_dirty)
        return true;
    // The messages are made durable before the length that refers to them is written and synced.
    if (::fdatasync(m_fd) != 0 || !writeAcknowledged() || ::fdatasync(m_ackFd) != 0) {
        *error = QStringLiteral("Sichern des Spools %1 misslungen: %2").arg(m_name, systemError());
        return false;
    }
    m_dirty = false;
    return true;
}
