// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where one meter's messages wait until the broker has acknowledged them: a file of lines,
// one message each, in the order they were taken, and beside it the length of the part the
// broker has acknowledged. Both are synced at least once a second, so that a killed process
// or a power cut loses at most the last second, and a new run sends what is left first. The
// folder is made for its user alone (0700), the files likewise (0600).
class Spool {
public:
    struct Entry {
        QByteArray message;
        qint64 end = 0; // where the line ends in the file
    };

    Spool() = default;
    ~Spool();
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    // Opens (or makes) the meter's spool in folder. A last line cut off by a crash is dropped.
    bool open(const QString &folder, const QString &meter, QString *error);

    bool append(const QByteArray &message, QString *error);
    // Up to max messages from offset on, in order.
    QList<Entry> read(qint64 from, int max) const;
    // The broker has every message up to end.
    void acknowledge(qint64 end);
    // Once the broker has everything and the spool has grown large, it starts again from
    // nothing; where a message ends then counts from the new start. Whether it did.
    bool startAgainIfAllSent();
    bool sync(QString *error);

    qint64 acknowledged() const { return m_acknowledged; }
    qint64 size() const { return m_size; }
    bool allSent() const { return m_acknowledged >= m_size; }

private:
    bool writeAcknowledged();

    int m_fd = -1;
    int m_ackFd = -1;
    qint64 m_size = 0;
    qint64 m_acknowledged = 0;
    bool m_dirty = false;
    QString m_name;
};
