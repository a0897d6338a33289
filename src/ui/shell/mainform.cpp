// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainform.h"

#include "connectform.h"

#include "core/dialogs/messagebox.h"
#include "core/files/saveflow.h"
#include "core/link/portname.h"
#include "core/link/serialcomm.h"
#include "core/link/serialportmap.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/limitflow.h"
#include "core/print/graphprint.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/pictures.h"
#include "platform/gui/taskbar.h"
#include "platform/gui/windowsize.h"
#include "ui/graph/graphform.h"
#include "ui/readout/showform.h"
#include "ui/table/dataform.h"

#include <QCloseEvent>
#include <QShortcut>

MainForm::MainForm(const Services &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_chartPage(services.vars),
      m_pipeline(services.comm, services.vars, m_chartPage, services.readout, extremes,
          services.clock, services.forms, services.modal)
{
    setObjectName(QStringLiteral("MainForm"));
    // A fixed frame: no maximize box, and a client area the window manager frames.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    keepClientSize(this, clientSize);

    setWindowTitle(QStringLiteral("Kalvendo"));
    setWindowIcon(QIcon(picture(QStringLiteral("instrument"), {32, 32})));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Dark)); // the workspace behind the panels
    setPalette(p);
    setAutoFillBackground(true);

    m_show = new ShowForm(services.vars, m_chartPage, services.readout, extremes, this);
    if (services.linkListener)
        m_linkViews = std::make_unique<LinkStateViews>(
            QList<LinkStateView *>{m_show, services.linkListener});
    LinkStateView &link = m_linkViews ? *m_linkViews : static_cast<LinkStateView &>(*m_show);
    m_connect = new ConnectForm(
        services.comm, services.probe, services.devices, services.messages, link, this);
    const auto startResync = [this] { m_connect->startResync(); };
    m_data = new DataForm(services.vars, m_chartPage, services.clock, services.forms,
        services.dataDialog, services.messages, services.printer, startResync, this);
    m_limit = std::make_unique<LogLimitFlow>(
        LimitFlowPartners{services.vars, services.clock, services.forms, services.messages,
            services.mainDialog, *m_data, m_chartPage, services.comm, startResync});

    m_pipeline.setViews({m_data, m_show, m_limit.get(), services.sink});
    connect(&services.comm, &SerialComm::OnComm, this, [this] { m_pipeline.MSComm1_OnComm(); });
    connect(m_show, &ShowForm::graphWindowRequested, this, &MainForm::openGraphForm);
    setUpKeyboard();
}

void MainForm::setUpKeyboard()
{
    describe(m_connect, QStringLiteral("Verbindung"));
    describe(m_show, QStringLiteral("Anzeige und Verlauf"));
    describe(m_data, QStringLiteral("Messwerttabelle"));

    // Tab goes through the controls in reading order: the strip, the readout with its
    // chart, the table's tool bar and the table.
    const QList<QWidget *> order = m_connect->tabChain() + m_show->tabChain() + m_data->tabChain();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The two saves by key; they do what the tool bar's buttons do.
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this,
        [this] { m_data->Toolbar1_ButtonClick(QStringLiteral("save")); });
    auto *exportTable = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(exportTable, &QShortcut::activated, this,
        [this] { m_data->Toolbar1_ButtonClick(QStringLiteral("to_xls")); });
}

void MainForm::printGraphForm(GraphForm *graph)
{
    const GraphCaptions captions = graphCaptions([graph](int k) { return graph->yLabelCaption(k); },
        [graph](int i) { return graph->xLabelCaption(i); }, m_data->clockText());
    printGraph(m_services.printer, m_services.vars, captions, m_services.messages);
}

MainForm::~MainForm()
{
    delete m_graph.data();
}

GraphForm *MainForm::graphForm() const
{
    // A closed window is gone even while its deletion is still pending.
    return m_graph && m_graph->isVisible() ? m_graph.data() : nullptr;
}

void MainForm::openGraphForm()
{
    GraphForm *form = graphForm();
    if (form) {
        form->raise();
        form->activateWindow();
    } else {
        // A window of its own that the main window may cover; it goes with the main
        // window (closeGraphForm, the destructor).
        form = new GraphForm(m_services.vars, m_chartPage, nullptr);
        connect(form, &GraphForm::printRequested, this, [this, form] { printGraphForm(form); });
        m_graph = form;
        placeOnScreen(form);
        form->show();
        keepOutOfTaskbar(form);
    }
    form->open(m_chartPage.yScaleText());
}

void MainForm::closeGraphForm()
{
    if (m_graph)
        m_graph->close();
}

void MainForm::MDIForm_Load(const QString &startPort)
{
    placeOnScreen(this);

    m_connect->Form_Load();
    m_show->Form_Load();
    m_data->Form_Load();

    extremes.reset();
    // The first thing a user does is pick the port; the MIN box takes no input worth a
    // blinking caret.
    m_connect->focusPortBox();

    const QString portName = startPort.isEmpty() ? m_services.portMap.bridgePortName() : startPort;
    if (portName.isEmpty())
        return; // no bridge: OFFLINE, the user connects by hand
    openStartPort(portName);
}

void MainForm::openStartPort(const QString &portName)
{
    SerialComm &comm = m_services.comm;
    if (const int n = comPortNumber(portName))
        comm.setCommPort(n);
    comm.setDevicePath(portDevicePath(portName));
    if (!comm.setPortOpen(true)) {
        m_connect->showPortName(portName);
        m_services.messages.tell(
            ConnectForm::portErrorText(comm.openError(), comm.devicePath(), comm.errorString()));
        return;
    }
    m_connect->showConnected(portName);
}

bool MainForm::closeForExit()
{
    if (m_unloaded)
        return false;
    m_unloaded = true;
    SerialComm &comm = m_services.comm;
    if (comm.PortOpen())
        comm.setPortOpen(false);
    // Nothing may open the port again while the question and the dialog are up, and the
    // strip must not say ONLINE over a closed port.
    m_connect->showClosedForExit();
    closeGraphForm();
    return true;
}

void MainForm::endForSignal()
{
    closeForExit();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    MDIForm_Unload();
    event->accept();
}

void MainForm::MDIForm_Unload()
{
    if (!closeForExit() || m_services.vars.recordCount == 0)
        return;
    const LogFileServices files{
        m_services.vars, m_services.clock, m_services.forms, m_services.messages};
    // A save that failed loses nothing yet: the question comes again until the log is
    // saved or the user decides against it.
    while (m_services.messages.askYesNo(QStringLiteral("Möchten Sie abspeichern?"))) {
        if (saveTextReport(files, m_services.mainDialog, QStringLiteral("Kalvendo Report"))
            != SaveResult::Failed)
            break;
    }
}
