// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

#include "core/page/chartpage.h"
#include "core/pipeline/readingpipeline.h"
#include "core/pipeline/readoutstate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ConnectForm;
class DataForm;
class GraphForm;
class LogLimitFlow;
class ShowForm;

// The main window: a fixed-size frame holding the connection strip, the readout with its
// trend chart and the reading table. It owns the serial component's handler, the
// running extremes and the save on exit.
class MainForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize clientSize{938, 640};

    explicit MainForm(const Services &services, QWidget *parent = nullptr);
    ~MainForm() override;

    // startPort: a device to open in place of the bridge lookup (empty: look it up).
    void MDIForm_Load(const QString &startPort = {});
    // The unload: close the port and the graph window, offer to save the log.
    void MDIForm_Unload();
    // The session ends (a logout, a stop from the system): the port and the graph window
    // close as the unload closes them, without the question, which nobody could answer.
    void endForSignal();

    RunningExtremes extremes; // varmin and varmax

    // The graph window: opened by the readout's magnifier, made anew after each close.
    void openGraphForm();
    void closeGraphForm();
    GraphForm *graphForm() const; // the open graph window, or nullptr

    ChartPage &chartPage() { return m_chartPage; }
    ConnectForm *connectForm() const { return m_connect; }
    ShowForm *showForm() const { return m_show; }
    DataForm *dataForm() const { return m_data; }
    const Services &services() const { return m_services; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Closes the port and the graph window once; false when that was done before.
    bool closeForExit();
    void openStartPort(const QString &portName);
    // Tab order, shortcuts and the panels' names for the keyboard and screen readers.
    void setUpKeyboard();
    // The graph window's "Druck": its page on one landscape sheet.
    void printGraphForm(GraphForm *graph);

    Services m_services;
    ChartPage m_chartPage; // the page and scale both charts show
    ShowForm *m_show = nullptr;
    ConnectForm *m_connect = nullptr;
    DataForm *m_data = nullptr;
    ReadingPipeline m_pipeline;
    std::unique_ptr<LogLimitFlow> m_limit;
    std::unique_ptr<LinkStateViews> m_linkViews; // the readout and a publisher
    QPointer<GraphForm> m_graph; // exists from its first opening until it is closed
    bool m_unloaded = false;
};
