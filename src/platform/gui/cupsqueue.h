// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMarginsF>
#include <QString>

#include <optional>

// The system's default print queue, asked through libcups (the server CUPS_SERVER names,
// or the local one): whether it takes jobs now, the printable area of its A4 sheet, the
// submission of a finished document, and the fate of the job afterwards. Each call is a
// short request to the print server; none waits for the printer.
class CupsQueue {
public:
    // The default queue, or nothing when there is no print server or no default queue.
    static std::optional<CupsQueue> defaultQueue();

    const QString &name() const { return m_name; }

    // Why the queue would not print a job now ("stopped", "not accepting jobs"), or
    // empty when it would.
    QString refusal() const;

    // The margins of the printable area of A4 on the portrait sheet, in points, as the
    // queue's driver gives them (zero where it prints to the edge).
    QMarginsF a4PrintableMargins() const;

    // Submits a PDF file as one job: the job's number, or nothing with lastError() set.
    std::optional<int> submitPdf(const QString &path, const QString &title);

    enum class JobFate { Waiting, Printed, Failed };
    // Whether job was printed, has failed (aborted, stopped, cancelled by the system, or
    // waiting in a queue that stopped), or is still on its way.
    JobFate jobFate(int job) const;

    const QString &lastError() const { return m_lastError; }

private:
    explicit CupsQueue(QString name) : m_name(std::move(name)) { }

    QString m_name;
    QString m_lastError;
};
