// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct MeterReading;
struct ReadoutState;

// What the reading pipeline, the log's limit handling and the connection strip drive in
// the panels. The forms implement these; tests record the calls.

// The reading table, newest reading on top.
class ReadingTableView {
public:
    virtual ~ReadingTableView() = default;
    // Record nr of the log is whole: its row goes on top and the count shows nr.
    virtual void recordStored(int nr) = 0;
    // The header row with column 1's header text given, and one empty row.
    virtual void resetTable(const QString &column1Header) = 0;
    virtual void setCountCaption(const QString &text) = 0;
};

class ReadoutView {
public:
    virtual ~ReadoutView() = default;
    virtual void drawReadout(const ReadoutState &state) = 0;
};

// What the connection strip tells the readout.
class LinkStateView {
public:
    virtual ~LinkStateView() = default;
    virtual void showOnline() = 0;
    virtual void showOffline() = 0;
};

// The strip's news for more than one listener.
class LinkStateViews final : public LinkStateView {
public:
    explicit LinkStateViews(QList<LinkStateView *> views) : m_views(std::move(views)) { }
    void showOnline() override
    {
        for (LinkStateView *view : std::as_const(m_views))
            view->showOnline();
    }
    void showOffline() override
    {
        for (LinkStateView *view : std::as_const(m_views))
            view->showOffline();
    }

private:
    QList<LinkStateView *> m_views;
};

// What else takes each reading as it is logged, such as the broker's publisher.
class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    virtual void readingTaken(const MeterReading &reading, const QDateTime &arrival) = 0;
};

// The page of the log that both charts show, as the pipeline and the log's limit handling
// move it: the pipeline is the log's only writer, the page follows what it writes.
class LogPage {
public:
    virtual ~LogPage() = default;
    // A new reading while the live page is shown: the page follows it.
    virtual void followLive() = 0;
    // Empties the log and the page.
    virtual void clearLog() = 0;
};

class LimitFlow {
public:
    virtual ~LimitFlow() = default;
    // Runs once the 50000th record has been stored, shown and drawn.
    virtual void runLimitFlow() = 0;
    // A frame was dropped because the log is full and was not emptied; called at the
    // first such frame of each filling.
    virtual void frameDroppedForFullLog() = 0;
};

// The pipeline's partners; any of them may be missing.
struct PipelineViews {
    ReadingTableView *table = nullptr;
    ReadoutView *readout = nullptr;
    LimitFlow *limit = nullptr;
    ReadingSink *sink = nullptr;
};
