// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Where the lines go: standard output, or a file opened for appending (O_APPEND, so that
// every line lands whole at the end, even with another writer on the file). Every line is
// written at once, unbuffered; a regular file is synced on request.
class LogWriter {
public:
    LogWriter() = default;
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    bool openFile(const QString &path, QString *error);
    void useStandardOutput();

    // Whether a header belongs at the top: not when appending to a file that holds lines.
    bool wantsHeader() const { return m_wantsHeader; }
    // Whether syncing means anything: the lines go to a regular file.
    bool syncs() const { return m_syncs; }
    QString name() const { return m_name; }

    bool write(const QByteArray &bytes, QString *error);
    bool sync(QString *error);
    // Syncs what is unsynced and closes a file; standard output stays open.
    bool close(QString *error);

private:
    void inspect();

    int m_fd = -1;
    bool m_ownFd = false;
    bool m_wantsHeader = true;
    bool m_syncs = false;
    bool m_dirty = false;
    QString m_name;
};
