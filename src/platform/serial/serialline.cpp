// SPDX-License-Identifier: GPL-3.0-or-later
#include "serialline.h"

#include "core/files/nativename.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fail(SerialLine::Failure *failure, int error)
{
    failure->error = SerialLine::openErrorOf(error);
    failure->reason = systemReason(error);
    return false;
}

// The process named in a UUCP lock file, as the programs that use them write it: the
// number in ASCII, padded or followed by a line end (QLockFile adds more lines).
pid_t lockHolder(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const pid_t pid = pid_t(file.readLine(32).trimmed().toInt(&ok));
    return ok ? pid : 0;
}

bool running(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Whether another running program holds the device's UUCP lock file. The file is named
// after the device's name below /dev, with "/" as "_": LCK..ttyUSB0, LCK..pts_3.
bool lockedByAnotherProgram(const QByteArray &device)
{
    QByteArray name = device.startsWith("/dev/") ? device.mid(5) : device;
    name.replace('/', '_');
    for (const char *folder : {"/run/lock", "/var/lock"}) {
        const pid_t pid = lockHolder(QByteArray(folder) + "/LCK.." + name);
        if (pid != ::getpid() && running(pid))
            return true;
    }
    return false;
}

bool configure(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ::cfsetispeed(&tio, B2400) == 0 && ::cfsetospeed(&tio, B2400) == 0
        && ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SerialComm::OpenError SerialLine::openErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return SerialComm::OpenError::NotFound;
    case EACCES:
    case EPERM:
        return SerialComm::OpenError::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialComm::OpenError::Busy;
    case ENAMETOOLONG:
        return SerialComm::OpenError::NameTooLong;
    default:
        return SerialComm::OpenError::Other;
    }
}

bool SerialLine::open(const QString &devicePath, Failure *failure)
{
    close();
    const QByteArray given = nativeName(devicePath);
    if (given.isEmpty())
        return fail(failure, ENOENT);
    char resolved[PATH_MAX];
    if (!::realpath(given.constData(), resolved))
        return fail(failure, errno);
    const int fd = ::open(resolved, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(failure, errno);
    const auto refuse = [&](int error) {
        ::close(fd);
        return fail(failure, error);
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(errno);
    if (lockedByAnotherProgram(QByteArray(resolved)))
        return refuse(EBUSY);
    if (!configure(fd))
        return refuse(errno);
    // A pseudo-terminal or a port without modem lines refuses nothing here; the flag only
    // keeps other openers out.
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    return true;
}

void SerialLine::close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}
