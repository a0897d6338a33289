// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialout.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

// Only the first dialout line with a numeric gid decides; lines with fewer than four fields or an
// unreadable gid are skipped. The process groups win over the file, so a user who is listed or
// whose primary group is that gid, but whose process lacks it, gets JoinedNotLoggedIn. Example:
// gid 20 found in processGroups gives Active, whatever the member list says.
DialoutState dialoutState(const QString &groupFile, const QString &userName, gid_t primaryGroup,
    const QList<gid_t> &processGroups)
{
    // group:password:gid:member,member
    for (const QString &line : groupFile.split(u'\n')) {
        const QStringList fields = line.split(u':');
        if (fields.size() < 4 || fields[0] != QLatin1String("dialout"))
            continue;
        bool ok = false;
        const gid_t gid = gid_t(fields[2].toUInt(&ok));
        if (!ok)
            continue;
        if (processGroups.contains(gid))
            return DialoutState::Active;
        const bool member
            = primaryGroup == gid || fields[3].trimmed().split(u',').contains(userName);
        return member ? DialoutState::JoinedNotLoggedIn : DialoutState::NotMember;
    }
    return DialoutState::NotMember;
}

DialoutState currentDialoutState()
{
    // An unreadable /etc/group leaves the text empty, which gives NotMember.
    QFile file(QStringLiteral("/etc/group"));
    const QString groups
        = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    const passwd *user = ::getpwuid(::getuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    const gid_t primary = user ? user->pw_gid : ::getgid();

    // The effective group is added by hand because getgroups need not report it. The first call,
    // with 0, only asks for the count.
    QList<gid_t> processGroups{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> list(count);
        // A failing second call returns -1, so the loop adds nothing.
        const int n = ::getgroups(count, list.data());
        for (int i = 0; i < n; ++i)
            processGroups << list[i];
    }
    return dialoutState(groups, name, primary, processGroups);
}
