// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run of kalvendo-log as the tests make one: the meter simulator on a pseudo-terminal, and
// the program with its wall clock stopped by faketime at 07:03:31.5 on 14 May 2012 (Berlin,
// summer time), the monotonic clock left alone so that the line's timing is real. No display
// variable is set.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class Simulator {
public:
    QProcess process;
    QTemporaryDir dir;

    ~Simulator()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    // Starts the script; the simulator waits for the program to open the line.
    QString start(const QString &script)
    {
        QFile f(dir.filePath("script.txt"));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(script.toUtf8());
        f.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KALVENDO_METERSIM),
            {"--script", f.fileName(), "--wait-open", "--settle", "100", "--record",
                dir.filePath("sent.txt")});
        if (!process.waitForReadyRead(5000))
            return {};
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    int sent() const
    {
        QFile f(dir.filePath("sent.txt"));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
};

inline void startLogger(QProcess &logger, const QStringList &arguments,
    const QStringList &environment = {}, const QString &program = KALVENDO_LOG_EXE)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert("TZ", "Europe/Berlin");
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.insert("LD_PRELOAD", KALVENDO_LIBFAKETIME);
    // In a sanitizer build the ASan runtime would refuse to start behind the preloaded
    // library; libfaketime replaces no allocator, so the order does not matter here.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert("ASAN_OPTIONS",
        (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
    env.insert("FAKETIME", "2012-05-14 07:03:31.5");
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    logger.setProcessEnvironment(env);
    logger.start(program, arguments);
}

// Waits for the logger to end by itself; the simulator is stopped by the test.
inline bool ended(QProcess &logger, int ms = 30000)
{
    return logger.waitForFinished(ms) && logger.exitStatus() == QProcess::NormalExit;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
