// SPDX-License-Identifier: GPL-3.0-or-later
// kalvendo-log itself, over a pseudo-terminal with the meter simulator. Its clock is stopped
// by faketime at 07:03:31.5 on 14 May 2012 (Berlin, summer time), the monotonic clock left
// alone so that the line's timing is real: every line is known to the byte. No display
// variable is set for any run.
#include "logrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stopped clock's time as the lines write it, Berlin summer time at +02:00, with the half
// second dropped.
const QString kTime = QStringLiteral("2012-05-14T07:03:31+02:00");
// The tsv time column: date and time joined by one backslash, which the literal writes doubled.
const QString kStamp = QStringLiteral("14.05.2012\\07:03:31");

// A reading of the script and what it means, written out by hand.
struct Expected {
    // The line the simulator gets for this reading; readingsScript adds its pause.
    const char *script;
    const char *function;
    const char *valueText;
    const char *unit;
    const char *value; // empty: overload
    bool overload, autoRange, hold, rel;
    const char *minmax;
};

// value_text is what the meter shows and value is the number. "-00.512" is -0.512; the neg flag on
// a zero gives "-0.0000" and 0; an unknown function (func=7) leaves function and unit empty and
// takes value from count.
const Expected kReadings[] = {
    {"reading func=2 range=1 value=12.345", "DC Spannung", "12.345", "V", "12.345", false, true,
        false, false, ""},
    {"reading func=2 range=1 value=-0.512", "DC Spannung", "-00.512", "V", "-0.512", false, true,
        false, false, ""},
    {"reading func=10 range=2 value=1.5 ol", "Widerstand", ".OL", "kOhm", "", true, true, false,
        false, ""},
    {"reading func=12 range=5 value=1234 hold manual rel minmax=3", "Kapazitaet", "01234", "uF",
        "1234", false, false, true, true, "MAX-MIN"},
    {"unknown func=7 range=2 count=123", "", "00123", "", "123", false, true, false, false, ""},
    {"reading func=2 range=0 value=0 neg", "DC Spannung", "-0.0000", "V", "0", false, true, false,
        false, ""},
    {"reading func=17 range=1 value=123.45 minmax=1", "AC Strom", "123.45", "mA", "123.45", false,
        true, false, false, "MAX"},
    {"reading func=1 range=9 value=-12.5 minmax=2", "dBm Messung", "-012.50", "dBm", "-12.5", false,
        true, false, false, "MIN"},
    {"unknown func=25 range=0 count=7 neg", "", "-00007", "", "-7", false, true, false, false, ""},
    {"reading func=8 range=0 value=50 rel", "Duty Cycle", "050.00", "%", "50", false, true, false,
        true, ""},
};
// Ten readings: the count passed to --count and the number of lines after the header.
constexpr int kReadingCount = int(std::size(kReadings));

QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray expectedCsv()
{
    // No alarm column, since these runs pass no --alarm.
    QByteArray out = "nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax\r\n";
    for (int i = 0; i < kReadingCount; ++i) {
        const Expected &e = kReadings[i];
        // The one-number arg fills %1 first, so the ten strings of the next call fill %2 to %11 in
        // order.
        out += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11\r\n")
                   .arg(i + 1)
                   .arg(kTime, e.function, e.valueText, e.unit, e.value, b(e.overload),
                       b(e.autoRange), b(e.hold), b(e.rel), e.minmax)
                   .toUtf8();
    }
    return out;
}

QByteArray expectedJson()
{
    QByteArray out;
    for (int i = 0; i < kReadingCount; ++i) {
        const Expected &e = kReadings[i];
        // value is written as a bare number, or as null when the value text is empty (the
        // overload).
        out += QStringLiteral("{\"nr\":%1,\"time\":\"%2\",\"function\":\"%3\",\"value_text\":"
                              "\"%4\",\"unit\":\"%5\",\"value\":%6,\"overload\":%7,\"auto\":%8,"
                              "\"hold\":%9,\"rel\":%10,\"minmax\":\"%11\"}\n")
                   .arg(i + 1)
                   .arg(kTime, e.function, e.valueText, e.unit,
                       *e.value ? QString::fromUtf8(e.value) : QStringLiteral("null"),
                       b(e.overload), b(e.autoRange), b(e.hold), b(e.rel), e.minmax)
                   .toUtf8();
    }
    return out;
}

QByteArray expectedTsv(const QByteArray &lineEnd, bool cp1252)
{
    // The header's one non-ASCII letter takes one byte in cp1252 and two in UTF-8; every other
    // field here is ASCII, so the encoding changes nothing else.
    QByteArray out = QByteArray("NO.\tFunk\tDaten\tGer") + (cp1252 ? "\xe4" : "\xc3\xa4")
        + "t\tZeit" + lineEnd;
    for (int i = 0; i < kReadingCount; ++i) {
        const Expected &e = kReadings[i];
        // A tsv line carries number, function, value text, unit and the stamp; the flags are not
        // in it.
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5")
                   .arg(i + 1)
                   .arg(e.function, e.valueText, e.unit, kStamp)
                   .toUtf8()
            + lineEnd;
    }
    return out;
}

QString readingsScript()
{
    QString script;
    // pause=40 is added to each frame line.
    for (const Expected &e : kReadings)
        script += QString::fromUtf8(e.script) + QStringLiteral(" pause=40\n");
    return script;
}

// A sysfs tree where the tty of the given name (a pseudo-terminal's number) is a USB bridge.
class FakeSysfs {
public:
    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    // Makes <root>/class/tty/<tty>/device a link into a USB device directory that holds idVendor,
    // idProduct and serial, so a logger given this root through KALVENDO_SYSFS_ROOT finds the
    // pseudo-terminal behind a USB bridge. With the same serial, a later plug in another USB port
    // counts as the same bridge.
    void plug(const QString &tty, const QString &usbPort, const QString &serial)
    {
        const QString usb = root() + "/devices/pci0000:00/0000:00:14.0/usb1/" + usbPort;
        const QString port = usb + "/" + usbPort + ":1.0/" + tty;
        QVERIFY(QDir().mkpath(port));
        write(usb + "/idVendor", "10c4");
        write(usb + "/idProduct", "ea60");
        write(usb + "/serial", serial.toUtf8());
        const QString entry = root() + "/class/tty/" + tty;
        QVERIFY(QDir().mkpath(entry));
        QVERIFY(QFile::link(port, entry + "/device"));
    }
    void unplug(const QString &tty)
    {
        // Only the class entry goes; the device directory stays, but the tty is no longer listed.
        QVERIFY(QDir(root() + "/class/tty/" + tty).removeRecursively());
    }

private:
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text + "\n");
    }
};

// Whether every line of a csv file is whole: 11 fields, ended by CR LF, none cut.
bool wholeCsvLines(const QByteArray &bytes)
{
    if (!bytes.endsWith("\r\n"))
        return false;
    // chopped(1) takes off the last LF so the split leaves no empty last piece; each piece must
    // then end in CR and hold 10 commas, which makes 11 fields, as in the header.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    for (const QByteArray &line : lines)
        if (!line.endsWith('\r') || line.count(',') != 10)
            return false;
    return true;
}

// The exclusive flag (TIOCEXCL) of a pseudo-terminal; root may open it whatever it says.
bool exclusive(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int flag = 0;
    const bool known = fd >= 0 && ::ioctl(fd, TIOCGEXCL, &flag) == 0;
    if (fd >= 0)
        ::close(fd);
    return known && flag != 0;
}

// Polls the file every 20 ms while qWait keeps the event loop running; returns false once ms have
// passed.
bool waitForLines(const QString &path, int lines, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (readFile(path).count('\n') < lines) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

class TestLogProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFrameInEachFormat_data();
    void everyFrameInEachFormat();
    void appendsToAFile();
    void aPartialLastLineIsRemovedFirst();
    void aSignalLeavesWholeLinesAndAFreePort_data();
    void aSignalLeavesWholeLinesAndAFreePort();
    void aStoppedReaderDoesNotHoldTheRun_data();
    void aStoppedReaderDoesNotHoldTheRun();
    void aFullDiskLeavesWholeLines_data();
    void aFullDiskLeavesWholeLines();
    void namesAreBytes();
    void aCutFrameInventsNoReading();
    void aPseudoTerminalThatGoesEndsTheRun();
    void aReturningBridgeIsFollowed();
    void everyWithASweep();
    void failures_data();
    void failures();
    void aFullSpoolEndsTheRunAndKeepsTheLines();
    void aFilePerPeriod_data();
    void aFilePerPeriod();
};

void TestLogProgram::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(KALVENDO_LIBFAKETIME)),
        "libfaketime is missing: tools/setup.sh installs the faketime package");
}

void TestLogProgram::everyFrameInEachFormat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("csv") << QStringList{} << expectedCsv();
    QTest::newRow("jsonl") << QStringList{"--format", "jsonl"} << expectedJson();
    QTest::newRow("tsv") << QStringList{"--format", "tsv"} << expectedTsv("\n", false);
    // The export form: cp1252 and CR LF line ends.
    QTest::newRow("tsv as the export") << QStringList{"--format", "tsv", "--encoding", "cp1252",
        "--crlf"} << expectedTsv("\r\n", true);
}

void TestLogProgram::everyFrameInEachFormat()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    Simulator sim;
    const QString device = sim.start(readingsScript() + "pause 30000\n");
    QVERIFY(!device.isEmpty());
    QProcess logger;
    startLogger(logger,
        QStringList{"--port", device, "--count", QString::number(kReadingCount)} + arguments);
    QVERIFY(ended(logger));
    const QByteArray errors = logger.readAllStandardError();
    QCOMPARE(logger.exitCode(), 0);
    QCOMPARE(logger.readAllStandardOutput(), expected);
    // With no display variable set, the program runs and prints nothing about the Qt platform or a
    // display.
    QVERIFY2(!errors.contains("qt.qpa") && !errors.contains("display"), errors.constData());
}

void TestLogProgram::appendsToAFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("log.csv");
    const QByteArray lines = expectedCsv();
    // The header with its line end; firstTwo is the header plus readings 1 and 2.
    const QByteArray header = lines.left(lines.indexOf('\n') + 1);
    const QList<QByteArray> all = lines.split('\n');
    const QByteArray firstTwo = all[0] + '\n' + all[1] + '\n' + all[2] + '\n';
    for (int run = 0; run < 2; ++run) {
        Simulator sim;
        const QString device = sim.start(readingsScript() + "pause 30000\n");
        QProcess logger;
        // --count 2: each run logs the first two frames.
        startLogger(logger, {"--port", device, "--count", "2", "--output", file});
        QVERIFY(ended(logger));
        QCOMPARE(logger.exitCode(), 0);
        QVERIFY(logger.readAllStandardOutput().isEmpty());
    }
    // The second run found lines there and wrote no second header; it counts from 1.
    QCOMPARE(readFile(file), firstTwo + firstTwo.mid(header.size()));

    // An empty file gets the header.
    const QString empty = dir.filePath("empty.csv");
    // The temporary QFile closes at the end of the statement, leaving a file of 0 bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    Simulator sim;
    const QString device = sim.start(readingsScript() + "pause 30000\n");
    QProcess logger;
    startLogger(logger, {"--port", device, "--count", "2", "--output", empty});
    QVERIFY(ended(logger));
    QCOMPARE(readFile(empty), firstTwo);
}

void TestLogProgram::aPartialLastLineIsRemovedFirst()
{
    // A run cut off in the middle of a line, by a power failure or a full disk.
    QTemporaryDir dir;
    const QString file = dir.filePath("log.csv");
    const QList<QByteArray> lines = expectedCsv().split('\n');
    const QByteArray whole = lines[0] + '\n' + lines[1] + '\n';
    // The first 17 bytes of reading 2's line, with no line end: what the logger has to cut before
    // it writes.
    const QByteArray partial = lines[2].left(17);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(whole + partial);
    }
    Simulator sim;
    const QString device = sim.start(readingsScript() + "pause 30000\n");
    QProcess logger;
    startLogger(logger, {"--port", device, "--count", "2", "--output", file});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    // The 17 bytes are gone and readings 1 and 2 follow without a header, so reading 1 appears
    // twice.
    QCOMPARE(readFile(file), whole + lines[1] + '\n' + lines[2] + '\n');
    const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("unvollständige letzte Zeile (17 Bytes)")),
        qPrintable(errors));
}

void TestLogProgram::aSignalLeavesWholeLinesAndAFreePort_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP, as a closed terminal sends it") << int(SIGHUP);
}

void TestLogProgram::aSignalLeavesWholeLinesAndAFreePort()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString file = dir.filePath("log.jsonl");
    Simulator sim;
    // 300 readings at the meter's fastest pace: 0.000, 0.100, ... 29.900 V.
    const QString device
        = sim.start("sweep func=2 range=1 from=0 to=29.9 steps=300 pause=40\npause 30000\n");
    QProcess logger;
    startLogger(logger, {"--port", device, "--format", "jsonl", "--output", file});
    // At least five lines are written, so the signal comes while readings are still being logged.
    QVERIFY(waitForLines(file, 5));
    QVERIFY(exclusive(device));
    ::kill(pid_t(logger.processId()), signal);
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    // Read after the logger has ended: every line must come from a frame sent by then.
    const int sentThen = sim.sent();
    // The port was closed as it should be: no other program finds it taken.
    QVERIFY(!exclusive(device));

    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.endsWith('\n'));
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    QVERIFY(lines.size() >= 5);
    // No more lines than frames sent; fewer are allowed, since frames still in flight may go
    // unlogged.
    QVERIFY(lines.size() < sentThen + 1);
    for (int i = 0; i < lines.size(); ++i) {
        // Reading n holds (n-1)*0.1 V. value drops a trailing ".0" (0, 0.5, 1), and value_text has
        // three decimals and is padded with zeros to six characters: i=5 gives "00.500" and i=123
        // gives "12.300".
        const QString value = QString::number(i * 0.1, 'f', 1).remove(QRegularExpression("\\.0$"));
        const QByteArray expected = QStringLiteral(
            "{\"nr\":%1,\"time\":\"%2\",\"function\":\"DC Spannung\",\"value_text\":\"%3\","
            "\"unit\":\"V\",\"value\":%4,\"overload\":false,\"auto\":true,\"hold\":false,"
            "\"rel\":false,\"minmax\":\"\"}")
                                        .arg(i + 1)
                                        .arg(kTime)
                                        .arg(i * 100 / 1000.0, 6, 'f', 3, QLatin1Char('0'))
                                        .arg(value)
                                        .toUtf8();
        QCOMPARE(lines[i], expected);
    }
}

void TestLogProgram::aStoppedReaderDoesNotHoldTheRun_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("told");
    // The FIFO is made but never opened for reading.
    QTest::newRow("a FIFO nobody opens") << "fifo" << int(SIGTERM) << "Niemand hat";
    QTest::newRow("a FIFO whose reader stopped")
        << "fifo, read" << int(SIGTERM) << "nimmt nichts mehr an";
    QTest::newRow("standard output into a stopped pipe")
        << "pipe" << int(SIGINT) << "nimmt nichts mehr an";
}

void TestLogProgram::aStoppedReaderDoesNotHoldTheRun()
{
    QFETCH(QString, output);
    QFETCH(int, signal);
    QFETCH(QString, told);
    QTemporaryDir dir;
    Simulator sim;
    // 2000 frames with no closing pause, far more than the small pipe takes.
    const QString device
        = sim.start("repeat 2000 {\nreading func=2 range=1 value=12.345 pause=40\n}\n");
    QVERIFY(!device.isEmpty());
    QStringList arguments{"--port", device};

    // The reader's end: opened (or not) and never read. The smallest pipe fills after a few
    // dozen lines.
    int readEnd = -1;
    int writeEnd = -1;
    if (output.startsWith("fifo")) {
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        arguments << "--output" << fifo;
        if (output.contains("read"))
            readEnd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    } else {
        int ends[2];
        // O_CLOEXEC keeps both ends out of the logger; the copy that dup2 puts on standard output
        // has no close-on-exec flag, so only that end reaches it.
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    if (readEnd >= 0)
        ::fcntl(readEnd, F_SETPIPE_SZ, 4096);
    QProcess logger;
    if (writeEnd >= 0)
        logger.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    startLogger(logger, arguments);
    QVERIFY(logger.waitForStarted());
    if (readEnd >= 0) {
        // Full: nothing more goes in for a while.
        int waiting = -1;
        // A poll counts as full only when bytes are waiting and their count equals the last
        // poll's; waiting starts at -1, so the first poll never counts.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int now = 0;
                ::ioctl(readEnd, FIONREAD, &now);
                const bool full = now > 0 && now == waiting;
                waiting = now;
                return full;
            }(),
            20000);
        // More time with the pipe full, so the logger is stuck in a write when the signal comes.
        QTest::qWait(300);
    } else {
        // With no reader there is nothing to watch; half a second lets the logger reach its wait.
        QTest::qWait(500);
    }
    // Still running: the stuck output has not ended the run by itself.
    QCOMPARE(logger.state(), QProcess::Running);
    ::kill(pid_t(logger.processId()), signal);
    // It ends, as --help promises, instead of waiting for a reader that never comes.
    QVERIFY(ended(logger, 5000));
    QCOMPARE(logger.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
    QVERIFY2(errors.contains(told), qPrintable(errors));
    // Closed only now, so the reader's end stayed open and unread for the whole run.
    for (int fd : {readEnd, writeEnd})
        if (fd >= 0)
            ::close(fd);
}

void TestLogProgram::aFullDiskLeavesWholeLines_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("a file system that is full") << true;
    QTest::newRow("the file size limit of ulimit -f") << false;
}

void TestLogProgram::aFullDiskLeavesWholeLines()
{
    QFETCH(bool, tmpfs);
    QTemporaryDir dir;
    const QString place = dir.filePath("disk");
    QVERIFY(QDir().mkpath(place));
    const QString filler = place + "/filler";
    if (tmpfs) {
        // A 64 KiB tmpfs. Mounting needs privileges, and without them the row is skipped.
        if (::mount("tmpfs", QFile::encodeName(place).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("mounting a tmpfs is not allowed here; the size limit shows the same");
        // 4 KiB left: a few dozen lines.
        QFile f(filler);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(60 * 1024, 'x'));
    }
    // The mount is detached even when a failed check leaves the function early; MNT_DETACH
    // unmounts lazily, even if files are still open.
    const auto unmount = qScopeGuard([&] {
        if (tmpfs)
            ::umount2(QFile::encodeName(place).constData(), MNT_DETACH);
    });
    const QString file = place + "/log.csv";

    // Run 0 fills the disk; run 1 logs 10 more readings to the same file after space is freed.
    for (int run = 0; run < 2; ++run) {
        Simulator sim;
        const QString device
            = sim.start("repeat 500 {\nreading func=2 range=1 value=12.345 pause=40\n}\n");
        QProcess logger;
        // The limit is set in the child before exec, so only the logger has it; the tmpfs row
        // needs none.
        if (run == 0 && !tmpfs)
            logger.setChildProcessModifier([] {
                // The limit is in bytes: ulimit -f counts 512-byte blocks, and 8 × 512 = 4096.
                const rlimit limit{4096, 4096}; // ulimit -f 8
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        QStringList arguments{"--port", device, "--output", file};
        if (run == 1)
            arguments << "--count"
                      << "10";
        startLogger(logger, arguments);
        QVERIFY(ended(logger));
        const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
        const QByteArray bytes = readFile(file);
        if (run == 0) {
            // Ended by the full disk, not by a signal; told why; every line whole.
            QCOMPARE(logger.exitCode(), 1);
            QVERIFY2(errors.contains(QStringLiteral("Schreiben in %1 misslungen").arg(file)),
                qPrintable(errors));
            QVERIFY2(wholeCsvLines(bytes), bytes.right(80).constData());
            // More than ten lines fit before the limit.
            QVERIFY(bytes.count('\n') > 10);
            // Frees the tmpfs. In the ulimit row there is no filler, so this does nothing, and the
            // limit ended with run 0's process.
            QFile::remove(filler); // space again
        } else {
            // The next run goes on after the last whole line.
            QCOMPARE(logger.exitCode(), 0);
            QVERIFY2(wholeCsvLines(bytes), bytes.right(80).constData());
            const QByteArray first = expectedCsv().split('\n')[1];
            // Run 1 numbers from 1 after the whole lines already there, so its last line is
            // reading 10 with the fields of the first expected reading: "10" and then everything
            // from the first comma of "1,...".
            QVERIFY(bytes.endsWith("10" + first.mid(first.indexOf(',')) + '\n'));
        }
    }
}

void TestLogProgram::namesAreBytes()
{
    // A port and an output whose names are no UTF-8, as the shell passes $'p\xe4rt'.
    QTemporaryDir dir;
    Simulator sim;
    const QString device = sim.start(readingsScript() + "pause 30000\n");
    // The name is built as bytes with encodeName, so no QString conversion touches the byte that
    // is not UTF-8.
    const QByteArray link = QFile::encodeName(dir.path()) + "/p\xe4rt";
    QCOMPARE(::symlink(QFile::encodeName(device).constData(), link.constData()), 0);
    QProcess logger;
    // Under /bin/sh -c, $0 is the logger and $1 the directory; printf's octal escape writes the
    // same raw byte into the logger's arguments.
    startLogger(logger,
        {"-c",
            "exec \"$0\" --port \"$(printf '%s/p\\344rt' \"$1\")\" --count 2"
            " --output \"$(printf '%s/out\\344.csv' \"$1\")\"",
            QStringLiteral(KALVENDO_LOG_EXE), dir.path()},
        {}, QStringLiteral("/bin/sh"));
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    const QByteArray outName = QFile::encodeName(dir.path()) + "/out\xe4.csv";
    // The output file is checked by its byte name with POSIX calls.
    QVERIFY(::access(outName.constData(), R_OK) == 0);
    const int fd = ::open(outName.constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    char buffer[1024];
    // One read of 1024 bytes takes the whole file: the header and two readings.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    const QList<QByteArray> lines = expectedCsv().split('\n');
    QCOMPARE(QByteArray(buffer, int(n)), lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n');
    // QTemporaryDir cannot name these to remove them.
    ::unlink(outName.constData());
    ::unlink(link.constData());
}

void TestLogProgram::aCutFrameInventsNoReading()
{
    // Noise, and the head of a frame, each followed at once by a whole frame: the header
    // bytes of the frame after the head look like digits, so the first eight bytes would
    // pass for a reading ("01.120 V") that was never sent.
    Simulator sim;
    // 20 rounds, each with noise and a cut frame before a whole one, give 40 whole readings, 1.234
    // and 2.345 in turn.
    const QString device = sim.start("repeat 20 {\nnoise 5 pause=0\n"
                                     "reading func=2 range=1 value=1.234 pause=45\n"
                                     "partial 5 pause=0\n"
                                     "reading func=2 range=1 value=2.345 pause=45\n}\n"
                                     "pause 30000\n");
    QProcess logger;
    startLogger(logger, {"--port", device, "--count", "40", "--format", "tsv"});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    const QList<QByteArray> lines = logger.readAllStandardOutput().trimmed().split('\n');
    // The header and 40 readings.
    QCOMPARE(lines.size(), 41);
    // Field 2 of a tsv line is the value text; odd readings show 1.234 and even ones 2.345.
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(
            lines[i].split('\t').value(2), i % 2 ? QByteArray("01.234") : QByteArray("02.345"));
}

void TestLogProgram::aPseudoTerminalThatGoesEndsTheRun()
{
    Simulator sim;
    // The hangup comes after two readings, far short of --count 10.
    const QString device = sim.start("reading func=2 range=1 value=12.345 pause=40\n"
                                     "reading func=2 range=1 value=-0.512 pause=100\nhangup\n");
    QProcess logger;
    startLogger(logger, {"--port", device, "--count", "10", "--quiet"});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 1);
    // The header and readings 1 and 2: the output is cut after the line end that follows "\n2,".
    QCOMPARE(logger.readAllStandardOutput(),
        expectedCsv().left(expectedCsv().indexOf('\n', expectedCsv().indexOf("\n2,") + 1) + 1));
    // --quiet silences notices, not the reason a run failed.
    const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Die Verbindung zu %1 ist abgerissen").arg(device)),
        qPrintable(errors));
}

void TestLogProgram::aReturningBridgeIsFollowed()
{
    FakeSysfs sys;
    Simulator first;
    const QString device = first.start("reading func=2 range=1 value=12.345 pause=40\n"
                                       "reading func=2 range=1 value=-0.512 pause=100\nhangup\n");
    QVERIFY(!device.isEmpty());
    const QString tty = QFileInfo(device).fileName();
    // The first pseudo-terminal sits behind the bridge with serial 0001 in USB port 1-1.2.
    sys.plug(tty, "1-1.2", "0001");
    QProcess logger;
    startLogger(logger, {"--port", device, "--count", "4"},
        {"KALVENDO_SYSFS_ROOT=" + sys.root(), "KALVENDO_DEV_ROOT=/dev/pts"});
    QVERIFY(logger.waitForStarted());
    // The notice comes when the cable is pulled; the logger then waits.
    QByteArray notices;
    // Standard error is drained at each poll, so the notices are gathered as they come.
    QTRY_VERIFY_WITH_TIMEOUT(
        (notices += logger.readAllStandardError()).contains("abgerissen"), 20000);
    QCOMPARE(logger.state(), QProcess::Running);
    sys.unplug(tty);
    QTest::qWait(700); // it looks at least once and finds nothing

    Simulator second;
    const QString again
        = second.start("reading func=12 range=5 value=1234 hold manual rel minmax=3 pause=40\n"
                       "unknown func=7 range=2 count=123 pause=40\npause 30000\n");
    QVERIFY(!again.isEmpty());
    // Another USB bridge on the way does not count; the same one in any port does.
    sys.plug(QFileInfo(again).fileName(), "1-1.3", "0001");
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    QByteArray expected = expectedCsv();
    const QList<QByteArray> all = expected.split('\n');
    // Readings 1 and 2 from the first simulator, then the csv lines of kReadings[3] and [4], which
    // the second simulator sends.
    expected = all[0] + '\n' + all[1] + '\n' + all[2] + '\n' + all[4] + '\n' + all[5] + '\n';
    // Those lines start with 4 and 5, but the run counts on, so they become 3 and 4; the fourth
    // reading ends --count 4.
    expected.replace("\n4,", "\n3,").replace("\n5,", "\n4,");
    QCOMPARE(logger.readAllStandardOutput(), expected);
    // The literal is split so the hex escape does not take the following letter c as another hex
    // digit.
    QVERIFY(logger.readAllStandardError().contains("zur\xc3\xbc"
                                                   "ck"));
}

void TestLogProgram::everyWithASweep()
{
    Simulator sim;
    // 25 readings of 1.000 V to 3.400 V, 0.100 V apart, about 14 a second.
    const QString device
        = sim.start("sweep func=2 range=1 from=1 to=3.4 steps=25 pause=40\npause 30000\n");
    QProcess logger;
    // One line per second of the 8 s run, each summing the readings in that second.
    startLogger(logger, {"--port", device, "--every", "1", "--duration", "8"});
    QVERIFY(ended(logger, 20000));
    QCOMPARE(logger.exitCode(), 0);
    // All 25 frames went out within the run.
    QCOMPARE(sim.sent(), 25);
    const QList<QByteArray> lines = logger.readAllStandardOutput().split('\n');
    QCOMPARE(lines.first(),
        "nr,time,function,value_text,unit,value,overload,auto,hold,rel,minmax,count,min,max,"
        "mean\r");
    int total = 0;
    double previousMax = 0;
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        // chopped(1) drops the CR. 15 fields: the 11 of a reading, then count, min, max and mean.
        const QList<QByteArray> f = lines[i].chopped(1).split(',');
        QCOMPARE(f.size(), 15);
        QCOMPARE(f[1], kTime.toUtf8());
        const int count = f[11].toInt();
        const double min = f[12].toDouble(), max = f[13].toDouble(), mean = f[14].toDouble();
        QVERIFY(count > 0);
        total += count;
        // The running total is the number of the interval's last reading: a first interval of 14
        // readings gives nr 14.
        QCOMPARE(f[0].toInt(), total); // the last reading of the interval
        QCOMPARE(f[13], f[5]); // rising: the last is the largest
        // Consecutive readings 0.1 apart: no reading skipped, none counted twice.
        QCOMPARE(qRound((max - min) * 10) + 1, count);
        // The mean of evenly spaced readings is the midpoint of min and max.
        QCOMPARE(mean, (min + max) / 2);
        if (i == 1)
            QCOMPARE(min, 1.0);
        else
            QCOMPARE(qRound((min - previousMax) * 10), 1);
        previousMax = max;
    }
    QCOMPARE(total, 25);
    QCOMPARE(previousMax, 3.4);
    // The line count minus the header and the empty piece after the last LF.
    QVERIFY(lines.size() - 2 >= 2); // spread over two seconds at least
}

void TestLogProgram::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withSimulator");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // No --port is given, and the empty sysfs tree that failures() hands over has no bridge.
    QTest::newRow("no bridge") << QStringList{} << false << 1
                               << "Die USB-Brücke des Messgeräts (cp210x) ist nicht angeschlossen";
    QTest::newRow("no such port")
        << QStringList{"--port", "/dev/kalvendo-none"} << false << 1
        << "port error! Das Gerät /dev/kalvendo-none ist nicht vorhanden.";
    QTest::newRow("a port held by another") << QStringList{"--port", "HELD"} << true << 1
                                            << "wird schon von einem anderen Programm benutzt";
    // Every write to /dev/full fails.
    QTest::newRow("a write that fails")
        << QStringList{"--output", "/dev/full"} << true << 1 << "Schreiben in /dev/full misslungen";
    QTest::newRow("usage") << QStringList{"--format", "xml"} << false << 2
                           << "Unbekanntes Format „xml“";
    // 366 days × 86400 s = 31622400 s.
    QTest::newRow("a duration beyond a year")
        << QStringList{"--duration", "1e9"} << false << 2 << "höchstens 31622400 (366 Tage)";
    QTest::newRow("a port held, named by a link") << QStringList{
        "--port", "HELD-LINK"} << true << 1 << "wird schon von einem anderen Programm benutzt";
    // The meter name may not contain a slash.
    QTest::newRow("a meter name with a slash") << QStringList{"--meter", "bank/1=/dev/ttyUSB0"}
                                               << false << 2 << "--meter braucht NAME=GERÄT";
    QTest::newRow("a broker address without a host")
        << QStringList{"--mqtt", "mqtt://:1883"} << false << 2 << "fehlt der Rechner des Brokers";
    QTest::newRow("an unknown option")
        << QStringList{"--mqtt-pasword", "x"} << false << 2 << "Unbekannte Option 'mqtt-pasword'";
    // No new folder can be made under /proc, so the spool cannot be made.
    QTest::newRow("a spool folder that cannot be made")
        << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--spool", "/proc/kalvendo-spool"} << true
        << 1 << "Der Spool-Ordner /proc/kalvendo-spool lässt sich nicht anlegen";
}

void TestLogProgram::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withSimulator);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Given to every run, so no row sees the machine's own USB bridges.
    FakeSysfs noBridge;
    Simulator sim;
    QProcess holder;
    if (withSimulator) {
        const QString device = sim.start("reading func=2 range=1 value=1 pause=40\npause 30000\n");
        QVERIFY(!device.isEmpty());
        // indexOf gives -1 for a missing value, so held is the index of whichever of the two is
        // present, or -1 when neither is.
        const qsizetype held = std::max(arguments.indexOf("HELD"), arguments.indexOf("HELD-LINK"));
        if (held >= 0) {
            startLogger(holder, {"--port", device});
            QVERIFY(holder.waitForStarted());
            // Waits until the holder has written output or has stopped.
            QTRY_VERIFY(holder.bytesAvailable() > 0 || holder.state() != QProcess::Running);
            // By another name of the same device; as root too, which passes TIOCEXCL.
            QString name = device;
            if (arguments[held] == QLatin1String("HELD-LINK")) {
                name = sim.dir.filePath("meter");
                QVERIFY(QFile::link(device, name));
            }
            // The argument is swapped for the device or the link, and the expected message starts
            // with that name.
            arguments.replace(held, name);
            message.prepend(name + u' ');
        } else {
            arguments << "--port" << device;
        }
    }
    QProcess logger;
    startLogger(logger, arguments, {"KALVENDO_SYSFS_ROOT=" + noBridge.root()});
    QVERIFY(ended(logger));
    const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
    QCOMPARE(logger.exitCode(), status);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // The holder, still running, ends normally on SIGTERM: the second logger's failure did not
    // disturb it.
    if (holder.state() == QProcess::Running) {
        holder.terminate();
        QVERIFY(ended(holder));
        QCOMPARE(holder.exitCode(), 0);
    }
}

// The broker is away and the spool's disk fills: the run ends with the reason, the output
// still has every reading, and the spool holds whole messages for the next run.
void TestLogProgram::aFullSpoolEndsTheRunAndKeepsTheLines()
{
    QTemporaryDir spool;
    Simulator sim;
    const QString device
        = sim.start("repeat 500 {\nreading func=2 range=1 value=12.345 pause=40\n}\n");
    QVERIFY(!device.isEmpty());
    QProcess logger;
    // The limit of ulimit -f: the spool's disk is full after 4 KiB; standard output is a pipe.
    logger.setChildProcessModifier([] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    startLogger(logger,
        {"--port", device, "--format", "jsonl", "--mqtt", "mqtt://127.0.0.1:1", "--spool",
            spool.path()});
    QVERIFY(ended(logger));
    const QString errors = QString::fromLocal8Bit(logger.readAllStandardError());
    QCOMPARE(logger.exitCode(), 1);
    QVERIFY2(errors.contains("Schreiben in den Spool " + spool.path() + "/meter.spool misslungen"),
        qPrintable(errors));
    const QByteArray out = logger.readAllStandardOutput();
    const QByteArray kept = readFile(spool.filePath("meter.spool"));
    QVERIFY(kept.endsWith('\n'));
    const qsizetype spooled = kept.count('\n');
    // More than ten whole messages fit within the 4 KiB limit.
    QVERIFY(spooled > 10);
    // The reading the spool refused is in the output too, as its last line.
    QCOMPARE(out.count('\n'), spooled + 1);
    QVERIFY(out.endsWith('\n'));
    // That last line carries nr spooled+1.
    QVERIFY(
        out.split('\n').at(spooled).startsWith("{\"nr\":" + QByteArray::number(spooled + 1) + ','));
    // 0x0077 covers the group and other bits; none is set, so only the owner has access to the
    // spool.
    QCOMPARE(QFileInfo(spool.filePath("meter.spool")).permissions() & 0x0077, QFile::Permissions());
}

void TestLogProgram::aFilePerPeriod_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");
    // The clock starts three seconds before midnight; 70 readings last about five seconds, so the
    // run crosses into the new year.
    QTest::newRow("a day per file, across the new year")
        << "@2026-12-31 23:59:57"
        << "bench-%Y-%m-%d.csv" << QStringList{"bench-2026-12-31.csv", "bench-2027-01-01.csv"};
    // 02:00 winter time is 03:00 summer time: the hour between has no file.
    QTest::newRow("an hour per file, as summer time begins")
        << "@2026-03-29 01:59:57"
        << "bench-%Y-%m-%d_%H.csv"
        << QStringList{"bench-2026-03-29_01.csv", "bench-2026-03-29_03.csv"};
}

// The clock runs from the given start: the readings on each side of the change land in the
// file of their own time, each file with its header, none lost or doubled.
void TestLogProgram::aFilePerPeriod()
{
    QFETCH(QString, start);
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    Simulator sim;
    const QString device
        = sim.start("repeat 500 {\nreading func=2 range=1 value=12.345 pause=40\n}\n");
    QVERIFY(!device.isEmpty());
    QProcess logger;
    constexpr int kCount = 70; // about five seconds
    startLogger(logger,
        {"--port", device, "--count", QString::number(kCount), "--output", dir.filePath(pattern)},
        {"FAKETIME=" + start});
    QVERIFY(ended(logger));
    QCOMPARE(logger.exitCode(), 0);
    // Sorted by name: exactly these files and no others.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
    const QByteArray header = expectedCsv().left(expectedCsv().indexOf('\n') + 1);
    int nr = 0;
    for (const QString &file : files) {
        const QByteArray bytes = readFile(dir.filePath(file));
        QVERIFY2(bytes.startsWith(header), qPrintable(file));
        // The header is skipped and the last CR LF chopped off, so no empty piece follows; each
        // line keeps its CR until it is trimmed.
        const QList<QByteArray> lines = bytes.mid(header.size()).chopped(2).split('\n');
        QVERIFY2(!lines.isEmpty() && !lines.first().isEmpty(), qPrintable(file));
        // bench-2026-03-29_03.csv holds times 2026-03-29T03:...
        const QByteArray period = file.mid(6, file.size() - 10).replace(u'_', u'T').toUtf8();
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            // Numbers run on across the files from 1, so none is lost or doubled.
            QCOMPARE(fields.at(0).toInt(), ++nr);
            QVERIFY2(fields.at(1).startsWith(period), line.constData());
        }
    }
    // 70 readings in all.
    QCOMPARE(nr, kCount);
}

// No QApplication is made; the tests only start processes.
QTEST_GUILESS_MAIN(TestLogProgram)
#include "tst_logprogram.moc"
