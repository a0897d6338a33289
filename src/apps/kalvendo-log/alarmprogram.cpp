// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmprogram.h"

#include <QProcess>
#include <QTimer>

AlarmProgram::AlarmProgram(
    QString program, std::function<void(const QString &)> tell, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_tell(std::move(tell))
{
}

// A program still running when the logger ends gets a moment to finish (a message on its
// way, say), then is ended with it; changes still waiting for their turn are not run.
AlarmProgram::~AlarmProgram()
{
    for (auto &[key, turns] : m_turns) {
        if (!turns.process)
            continue;
        turns.process->disconnect(this);
        if (!turns.process->waitForFinished(kLastWaitMs)) {
            turns.process->kill();
            turns.process->waitForFinished(1000);
        }
    }
}

void AlarmProgram::run(const QString &key, const QString &name, const QProcessEnvironment &details)
{
    m_ended.clear();
    Turns &turns = m_turns[key];
    turns.name = name;
    turns.waiting.push_back(details);
    if (!turns.process)
        startNext(turns);
}

void AlarmProgram::startNext(Turns &turns)
{
    if (turns.waiting.empty())
        return;
    turns.process = std::make_unique<QProcess>();
    turns.deadline = std::make_unique<QTimer>();
    turns.killed = false;
    QProcess &process = *turns.process;
    process.setProgram(m_program);
    process.setProcessEnvironment(turns.waiting.front());
    turns.waiting.pop_front();
    process.setStandardInputFile(QProcess::nullDevice());
    // What it writes must not land among the lines on standard output: its output goes to
    // standard error, which it shares with the logger.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process, &QProcess::readyReadStandardOutput, this, [this, &turns] {
        const QList<QByteArray> lines = turns.process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines)
            if (!line.isEmpty())
                m_tell(QStringLiteral("%1: %2").arg(m_program, QString::fromLocal8Bit(line)));
    });
    connect(&process, &QProcess::finished, this,
        [this, &turns](int exitCode, QProcess::ExitStatus status) {
            if (turns.killed)
                ended(turns,
                    QStringLiteral("lief länger als %1 s und wurde beendet")
                        .arg(kLongestRunMs / 1000));
            else if (status == QProcess::CrashExit)
                ended(turns, QStringLiteral("ist abgestürzt"));
            else if (exitCode != 0)
                ended(turns, QStringLiteral("endete mit Status %1").arg(exitCode));
            else
                ended(turns, {});
        });
    connect(&process, &QProcess::errorOccurred, this, [this, &turns](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(turns,
                QStringLiteral("lässt sich nicht starten: %1").arg(turns.process->errorString()));
    });
    turns.deadline->setSingleShot(true);
    connect(turns.deadline.get(), &QTimer::timeout, this, [&turns] {
        turns.killed = true;
        turns.process->kill();
    });
    turns.deadline->start(kLongestRunMs);
    process.start();
}

void AlarmProgram::ended(Turns &turns, const QString &failure)
{
    if (!failure.isEmpty())
        m_tell(QStringLiteral("Das Programm %1 für den Alarm „%2“ %3.")
                   .arg(m_program, turns.name, failure));
    // Called from the process's own signal, so it is kept until a later call.
    turns.deadline.reset();
    turns.process->disconnect(this);
    m_ended.push_back(std::move(turns.process));
    startNext(turns);
}
