// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Where the lines go: standard output, or a file opened for appending (O_APPEND, so that
// every line lands whole at the end, even with another writer on the file). Every line is
// written at once, unbuffered; a regular file is synced on request.
//
// A file holds whole lines only: a write that fails half-way (a full disk, a file size
// limit) is cut back to the line before it, and a file that already ends in the middle of a
// line (a run cut off by a power failure) loses that partial line before the first new one.
//
// A pipe, a FIFO or a terminal may stop taking lines when its reader stops. The writer
// then waits, but never past the moment the wake descriptor (the signals that end the run)
// becomes readable: a run can always be ended.
class LogWriter {
public:
    enum class Result { Written, Failed, Interrupted };

    // wakeFd: readable when waiting for the output is to end; -1 for none.
    explicit LogWriter(int wakeFd = -1) : m_wakeFd(wakeFd) { }
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // A FIFO is waited for until a reader opens it. *notice tells of a partial line removed.
    Result openFile(const QString &path, QString *error, QString *notice);
    void useStandardOutput(QString *notice);

    // Whether a header belongs at the top: not when appending to a file that holds lines.
    bool wantsHeader() const { return m_wantsHeader; }
    // Whether syncing means anything: the lines go to a regular file.
    bool syncs() const { return m_regular; }
    QString name() const { return m_name; }

    // timeoutMs: how long a stopped reader is waited for; -1 for as long as it takes.
    Result write(const QByteArray &bytes, QString *error, int timeoutMs = -1);
    bool sync(QString *error);
    // Syncs what is unsynced and closes a file; standard output stays open.
    bool close(QString *error);

private:
    void inspect(QString *notice);
    bool removePartialLine(qint64 size, QString *notice);
    bool writeToFile(const QByteArray &bytes, QString *error);
    Result writeToStream(const QByteArray &bytes, QString *error, int timeoutMs);

    int m_wakeFd = -1;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_wantsHeader = true;
    bool m_regular = false;
    bool m_socket = false;
    bool m_dirty = false;
    QString m_name;
};
