// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QProcess;
class QTimer;

// The program of --on-alarm, run once for each raise and each clear. It is started without
// a shell, and what happened is in its environment (KALVENDO_ALARM, KALVENDO_STATE,
// KALVENDO_METER, KALVENDO_VALUE, KALVENDO_UNIT, KALVENDO_TIME), never in its command line,
// so that nothing a meter sends is ever read as a command. One instance per alarm and meter
// runs at a time; the changes that come meanwhile wait their turn, in order. An instance that
// has not ended after 30 s is killed. A program that cannot start, fails or is killed is
// reported; the logging goes on.
class AlarmProgram final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLongestRunMs = 30000;
    static constexpr int kLastWaitMs = 2000; // at the end of the run

    AlarmProgram(
        QString program, std::function<void(const QString &)> tell, QObject *parent = nullptr);
    ~AlarmProgram() override;

    // key: what one instance runs for (the alarm and its meter); name: the alarm's, for
    // the reports.
    void run(const QString &key, const QString &name, const QProcessEnvironment &details);

private:
    struct Turns {
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTimer> deadline;
        std::deque<QProcessEnvironment> waiting;
        QString name;
        bool killed = false;
    };

    void startNext(Turns &turns);
    void ended(Turns &turns, const QString &failure);

    QString m_program;
    std::function<void(const QString &)> m_tell;
    std::map<QString, Turns> m_turns;
    std::vector<std::unique_ptr<QProcess>> m_ended; // their last signal may still be on the stack
};
