// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line's open: one program at a time whatever name the port is given and
// whoever opens it, locks of programs that have gone ignored, and the reason for a refusal
// told as it is.
#include "ptypair.h"

#include "platform/serial/openerror.h"
#include "platform/serial/serialline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The UUCP lock file another program would take for the pseudo-terminal, holding pid.
class LockFile {
public:
    // The lock name is LCK.. followed by the device path without /dev/, with any slashes left
    // turned into underscores, e.g. /dev/pts/3 gives /run/lock/LCK..pts_3; the pid is
    // right-justified to 10 characters plus a newline, e.g. 4242 is written as six spaces, 4242
    // and a newline.
    LockFile(const QString &device, qint64 pid)
        : m_path(QStringLiteral("/run/lock/LCK..")
            + QString(device).remove(QStringLiteral("/dev/")).replace(u'/', u'_'))
    {
        QFile f(m_path);
        m_ok = f.open(QIODevice::WriteOnly);
        f.write(QByteArray::number(pid).rightJustified(10, ' ') + '\n');
    }
    // The file is removed when the object goes, so no later test finds it.
    ~LockFile() { QFile::remove(m_path); }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace

class TestSerialLine : public QObject {
    Q_OBJECT
private slots:
    void oneProgramWhateverTheName();
    void lockFilesOfOtherPrograms_data();
    void lockFilesOfOtherPrograms();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
};

void TestSerialLine::oneProgramWhateverTheName()
{
    PtyPair pty;
    QTemporaryDir dir;
    const QString link = dir.filePath("meter");
    QVERIFY(QFile::link(pty.slavePath(), link));

    SerialLine first;
    SerialLine::Failure failure;
    // The port is opened through the link; on failure the reason is printed.
    QVERIFY2(first.open(link, &failure), qPrintable(failure.reason));
    // By its own name or a link, as any user, root too (root passes TIOCEXCL).
    for (const QString &name : {pty.slavePath(), link}) {
        SerialLine second;
        QVERIFY(!second.open(name, &failure));
        QCOMPARE(failure.error, SerialComm::OpenError::Busy);
    }
    first.close();
    SerialLine again;
    // Once the first line closes, the port opens again.
    QVERIFY2(again.open(pty.slavePath(), &failure), qPrintable(failure.reason));
}

void TestSerialLine::lockFilesOfOtherPrograms_data()
{
    QTest::addColumn<bool>("holderRuns");
    QTest::newRow("a running program's lock refuses") << true;
    QTest::newRow("a gone program's lock does not") << false;
}

void TestSerialLine::lockFilesOfOtherPrograms()
{
    QFETCH(bool, holderRuns);
    PtyPair pty;
    QProcess holder;
    // A running sleep supplies a real pid; in the other row it is killed and reaped before the
    // lock is written, so the lock holds the pid of a program that has ended.
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    const qint64 pid = holder.processId();
    if (!holderRuns) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
    }
    const LockFile lock(pty.slavePath(), pid);
    QVERIFY(lock.ok());

    SerialLine line;
    SerialLine::Failure failure;
    // The open succeeds only when the holder has ended; a lock left by an ended program is not
    // honoured.
    QCOMPARE(line.open(pty.slavePath(), &failure), !holderRuns);
    if (holderRuns)
        QCOMPARE(failure.error, SerialComm::OpenError::Busy);
    // Ends the sleep so that it does not outlive the test row.
    holder.kill();
    holder.waitForFinished();
}

void TestSerialLine::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("name"); // "PTY": the pseudo-terminal; "LINK": a long link to it
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // "/tmp/" plus 245 characters makes 250, a name the system accepts, so the open fails only
    // because nothing is there.
    const QString missing250 = QStringLiteral("/tmp/") + QString(245, u'm');
    QTest::newRow("missing, 250 characters")
        << missing250 << false << int(SerialComm::OpenError::NotFound)
        << QStringLiteral("Das Gerät %1 ist nicht vorhanden.").arg(missing250);
    // A single 300-character name part is more than the system takes, which is reported as
    // NameTooLong rather than NotFound.
    const QString tooLong = QStringLiteral("/tmp/") + QString(300, u'x');
    QTest::newRow("a name longer than the system takes")
        << tooLong << false << int(SerialComm::OpenError::NameTooLong)
        << QStringLiteral("Der Name %1 ist zu lang für das System.").arg(tooLong);
    QTest::newRow("a 240-character link to a good port")
        << QStringLiteral("LINK") << true << int(SerialComm::OpenError::None) << QString();
    // The file exists but is no serial line; only the path and colon that start the reason are
    // checked, because the rest is the system's own text.
    QTest::newRow("a file that is no serial line")
        << QStringLiteral("/etc/hostname") << false << int(SerialComm::OpenError::Other)
        << QStringLiteral("/etc/hostname: ");
}

void TestSerialLine::refusalsSayWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(int, error);
    QFETCH(QString, reason);
    PtyPair pty;
    QTemporaryDir dir;
    if (name == QLatin1String("LINK")) {
        // The link name is padded with 'l' to 240 characters in all, e.g. a 20-character temporary
        // path plus '/' takes 219 of them; this needs a temporary path shorter than 240
        // characters.
        name = dir.path() + u'/';
        name += QString(240 - name.size(), u'l');
        QVERIFY(QFile::link(pty.slavePath(), name));
    }
    SerialLine line;
    SerialLine::Failure failure;
    QCOMPARE(line.open(name, &failure), opens);
    // On success the error must be None.
    QCOMPARE(int(failure.error), error);
    if (!opens) {
        // openErrorReason builds the message from the error, the name and the system's reason, and
        // it must start with the expected text.
        const QString said = openErrorReason(failure.error, name, failure.reason);
        QVERIFY2(said.startsWith(reason), qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serialline.moc"
