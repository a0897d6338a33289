// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run as a user runs it: the built executable in a terminal
// that has no display.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// Each slot starts the built executable (path from KALVENDO_EXE) as a child process and judges it
// only by its exit status, its exit code and the text it prints.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void printingOptionsNeedNoDisplay_data();
    void printingOptionsNeedNoDisplay();
    void withoutDisplayItSaysSoInOneLine_data();
    void withoutDisplayItSaysSoInOneLine();
    void aPortNamedByAnyBytesOpensAndASignalClosesIt();
};

void TestCommandLine::printingOptionsNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // The expected text is a substring of standard output; for --version it is the literal
    // "kalvendo " joined at compile time with the KALVENDO_VERSION macro.
    QTest::newRow("version") << "--version"
                             << "kalvendo " KALVENDO_VERSION;
    QTest::newRow("help") << "--help"
                          << "--port <gerät>";
}

void TestCommandLine::printingOptionsNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed along with both display variables so no inherited platform
    // setting lets the program start without a display; a pass then means the option prints and
    // returns before any graphical setup.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KALVENDO_EXE), {option});
    // waitForFinished returns false after 10 s, so a program that hangs fails the row instead of
    // blocking the run.
    QVERIFY(program.waitForFinished(10000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Standard error becomes the failure message, so a nonzero exit shows the program's own
    // complaint.
    QVERIFY2(program.exitCode() == 0, qPrintable(program.readAllStandardError()));
    QVERIFY2(out.contains(expected), qPrintable(out));
}

void TestCommandLine::withoutDisplayItSaysSoInOneLine_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("said");
    // An empty QString leaves both display variables unset; the second row sets only DISPLAY.
    QTest::newRow("none at all") << QString() << "weder DISPLAY noch WAYLAND_DISPLAY";
    // A display number no X server serves: a stale DISPLAY, as over ssh without forwarding.
    QTest::newRow("one that does not answer") << ":2999"
                                              << "Anzeige „:2999“ antwortet nicht";
}

void TestCommandLine::withoutDisplayItSaysSoInOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, said);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(env);
    // No arguments, so the program takes its graphical path and must refuse with exit code 1.
    program.start(QStringLiteral(KALVENDO_EXE), {});
    QVERIFY(program.waitForFinished(10000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(program.exitCode(), 1);
    // Exactly one newline in standard error means the whole refusal is a single terminated line.
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(QStringLiteral("grafische Sitzung")), qPrintable(err));
    QVERIFY2(err.contains(said), qPrintable(err));
}

void TestCommandLine::aPortNamedByAnyBytesOpensAndASignalClosesIt()
{
    QTemporaryDir dir;
    QProcess simulator;
    simulator.start(
        QStringLiteral(KALVENDO_METERSIM), {"--wait-open", "--record", dir.filePath("sent.txt")});
    // The simulator's first output line is the device path it serves; trimmed drops the line end.
    QVERIFY(simulator.waitForReadyRead(5000));
    const QByteArray device = simulator.readLine().trimmed();
    // A link whose name is no UTF-8, as the shell passes $'p\xe4rt'.
    const QByteArray link = QFile::encodeName(dir.path()) + "/p\xe4rt";
    // symlink returns 0 on success; the link's name ends in the raw byte 0xE4 and points at the
    // simulator's device.
    QCOMPARE(::symlink(device.constData(), link.constData()), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    // The shell builds the name from printf's octal escape \344, so the bytes reach the program
    // without passing through QProcess's QString arguments; $0 is the executable, $1 the
    // directory, and exec makes the started process the program itself, so processId names it for
    // the signal below.
    program.start(QStringLiteral("/bin/sh"),
        {"-c", "exec \"$0\" --port \"$(printf '%s/p\\344rt' \"$1\")\"",
            QStringLiteral(KALVENDO_EXE), dir.path()});
    // The simulator sends once the program has the port open.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(dir.filePath("sent.txt")).size() > 0, 10000);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(5000));
    // NormalExit with code 0 requires the program to catch SIGTERM and return, not be ended by the
    // signal.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    ::unlink(link.constData());
    // The simulator only quits when killed.
    simulator.kill();
    simulator.waitForFinished();
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
