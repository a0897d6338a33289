// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/serialcomm.h"

#include <QString>

// The meter's serial line opened for this program alone, at 2400 baud 8N1 and for reading
// only. The name is first resolved to the device itself, so that a link, a by-id name and
// the node all mean the same port. "Alone" then holds for every name and for root as well:
// an advisory lock (flock) on the open descriptor, which every Kalvendo asks for and root
// honours too; TIOCEXCL, which keeps out other programs that open the node without asking
// (root excepted); and the UUCP lock file of another program, which makes the port busy
// while that program runs, never after it has gone. No lock file is made here: one left by
// a program that was killed would refuse the port to every other user.
class SerialLine {
public:
    struct Failure {
        SerialComm::OpenError error = SerialComm::OpenError::None;
        QString reason; // the system's words
    };

    SerialLine() = default;
    ~SerialLine() { close(); }
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool open(const QString &devicePath, Failure *failure);
    // Lets go of the exclusive use, then closes: a pseudo-terminal keeps TIOCEXCL beyond
    // its holder otherwise.
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // What an errno from opening a device means for the user.
    static SerialComm::OpenError openErrorOf(int error);

private:
    int m_fd = -1;
};
