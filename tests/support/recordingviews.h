// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/pipeline/pipelineviews.h"
#include "core/pipeline/readoutstate.h"

#include <QStringList>

#include <vector>

// Views for the reading pipeline that note every call, in order, in one shared list.
struct CallLog {
    QStringList calls;
};

// The table as its rows read the log.
class RecordingTable final : public ReadingTableView {
public:
    RecordingTable(CallLog &log, const GVarMod &vars) : m_log(log), m_vars(vars) { }
    struct Row {
        QString cells[5];
    };
    std::vector<Row> rows; // rows[0] is the top row below the header
    QString countCaption;
    QString column1Header;

    void recordStored(int nr) override
    {
        const ReadingRecord &r = m_vars.log[nr];
        Row row;
        row.cells[0] = QString::number(nr);
        row.cells[1] = r.funcName;
        row.cells[2] = r.valueText;
        row.cells[3] = r.unit;
        row.cells[4] = r.stamp;
        rows.insert(rows.begin(), row);
        countCaption = QString::number(nr);
        m_log.calls << QStringLiteral("stored %1").arg(nr);
    }
    void resetTable(const QString &header) override
    {
        rows.clear();
        column1Header = header;
        m_log.calls << QStringLiteral("reset %1").arg(header);
    }
    void setCountCaption(const QString &text) override
    {
        countCaption = text;
        m_log.calls << QStringLiteral("count %1").arg(text);
    }

private:
    CallLog &m_log;
    const GVarMod &m_vars;
};

class RecordingReadout final : public ReadoutView {
public:
    explicit RecordingReadout(CallLog &log) : m_log(log) { }
    int draws = 0;
    void drawReadout(const ReadoutState &) override
    {
        ++draws;
        m_log.calls << QStringLiteral("readout");
    }

private:
    CallLog &m_log;
};

// A chart following the shared page as the forms do: it relabels and redraws whenever
// the page moves, and the readout's chart also redraws when the log is emptied.
class RecordingChart final {
public:
    enum class OnClear { Redraw, KeepPicture };

    RecordingChart(CallLog &log, QString name) : m_log(log), m_name(std::move(name)) { }
    ~RecordingChart() { stopFollowing(); }
    RecordingChart(const RecordingChart &) = delete;
    RecordingChart &operator=(const RecordingChart &) = delete;

    int lastRelabel = -1;
    int redraws = 0;

    void follow(ChartPage &page, const GVarMod &vars, OnClear onClear = OnClear::Redraw)
    {
        m_connections << QObject::connect(&page, &ChartPage::pageMoved, [this, &vars] {
            lastRelabel = vars.pageFirst;
            m_log.calls << QStringLiteral("%1 relabel %2").arg(m_name).arg(vars.pageFirst);
            redraw();
        });
        if (onClear == OnClear::Redraw)
            m_connections << QObject::connect(&page, &ChartPage::logCleared, [this] { redraw(); });
    }
    // A graph window that closes stops following.
    void stopFollowing()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
        m_connections.clear();
    }

private:
    void redraw()
    {
        ++redraws;
        m_log.calls << QStringLiteral("%1 redraw").arg(m_name);
    }

    CallLog &m_log;
    QString m_name;
    QList<QMetaObject::Connection> m_connections;
};
