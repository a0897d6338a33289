// SPDX-License-Identifier: GPL-3.0-or-later
#include "connectform.h"
#include "portbox.h"

#include "core/dialogs/messagebox.h"
#include "core/link/portname.h"
#include "core/link/portprobe.h"
#include "core/pipeline/pipelineviews.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/controlname.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"
#include "platform/gui/uifonts.h"
#include "platform/serial/openerror.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace {

// Index of the connect button's pictures, named by buttonPicture; the pale one (1) is shown only
// while the port is open, and the green one (4) only until the blink timer's first tick.
constexpr int kPaleButton = 1;
constexpr int kGreenButton = 4;
constexpr int kLinkOff = 1; // red prohibition sign
constexpr int kLinkOn = 2; // yellow disc with an arrow

// For example, index 4 gives the picture name conn_4.
QString buttonPicture(int index)
{
    return QStringLiteral("conn_%1").arg(index);
}

} // namespace

ConnectForm::ConnectForm(SerialComm &comm, PortProbe &probe, const DeviceFinder &devices,
    MessageBox &messages, LinkStateView &readout, QWidget *parent)
    : QWidget(parent), m_comm(comm), m_probe(probe), m_devices(devices), m_messages(messages),
      m_readout(readout)
{
    setObjectName(QStringLiteral("ConnectForm"));

    // Starts as COM3 with an empty list; Form_Load adds COM1 to COM16 later.
    Combo1 = new PortBox(this);
    Combo1->setGeometry(px(240), px(240), px(1695), px(315));
    Combo1->setEditText(QStringLiteral("COM3"));
    // Only a pick from the list is a click; typing, leaving the box, or a change made
    // here is not.
    connect(Combo1, &PortBox::picked, this, &ConnectForm::Combo1_Click);
    connect(Combo1, &PortBox::enterPressed, this, &ConnectForm::Combo1_Enter);

    btn_conn = new PictureButton(this);
    btn_conn->setGeometry(px(2040), px(120), px(1500), px(450));
    btn_conn->setCursor(Qt::PointingHandCursor);
    // The blink timer started below replaces this picture every 500 ms until a connection stops
    // it.
    setButtonPicture(kGreenButton);
    connect(btn_conn, &PictureButton::clicked, this, &ConnectForm::btn_conn_Click);
    describe(Combo1, QStringLiteral("Anschluss"),
        QStringLiteral("Der serielle Anschluss des Messgeräts; Pfeiltasten wählen einen aus der "
                       "Liste, Enter verbindet."));
    tieToUnseenCaption(Combo1, QStringLiteral("Anschluss"));
    describe(btn_conn, QStringLiteral("Verbinden"),
        QStringLiteral("Öffnet den Anschluss und empfängt Messwerte."));

    Image2 = new QLabel(this);
    Image2->setGeometry(px(3840), px(75), px(480), px(480));
    Image2->setPixmap(picture(QStringLiteral("instrument"), {32, 32}));
    // Eight link pictures side by side, 600 apart: i = 7 sits at px(8640) and ends at px(9240),
    // where the computer picture begins.
    for (int i = 0; i < 8; ++i) {
        QLabel *link = new QLabel(this);
        link->setGeometry(px(4440 + 600 * i), 0, px(600), px(615));
        Image3[std::size_t(i)] = link;
    }
    // Called only now, because setLinkRow sets a pixmap on every Image3 entry and they are null
    // until the loop above fills them.
    setLinkRow(kLinkOff);
    Image1 = new QLabel(this);
    Image1->setGeometry(px(9240), 0, px(600), px(615));
    Image1->setPixmap(picture(QStringLiteral("computer"), {40, 41}));

    const QFont stateFont = uiFont(QStringLiteral("MS Sans Serif"), 18, true);
    const QString captions[2] = {QStringLiteral("OFFLINE"), QStringLiteral("ONLINE")};
    const QColor colours[2] = {QColor(255, 0, 0), QColor(255, 255, 0)};
    // Both captions share one place; exactly one is visible at a time, so ONLINE is hidden until a
    // resynchronisation finds a quiet line.
    for (int i = 0; i < 2; ++i) {
        QLabel *l = new QLabel(captions[i], this);
        l->setGeometry(px(9960), px(120), px(1935), px(495));
        l->setFont(stateFont);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colours[i]);
        l->setPalette(p);
        Label1[std::size_t(i)] = l;
    }
    Label1[1]->hide();

    Timer1 = new QTimer(this);
    // 20 ms ticks: busyTicksBeforeNotice = 250 ticks makes the 5 s after which the user is told
    // about a line that never pauses.
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &ConnectForm::Timer1_Timer);
    btn_connTimer = new QTimer(this);
    btn_connTimer->setInterval(500);
    connect(btn_connTimer, &QTimer::timeout, this, &ConnectForm::btn_connTimer_Timer);
    btn_connTimer->start();

    // Started only by deviceLost, and only when the lost port had a known bridge to look for.
    reconnectTimer = new QTimer(this);
    reconnectTimer->setInterval(1000);
    connect(reconnectTimer, &QTimer::timeout, this, &ConnectForm::reconnectTimer_Timer);

    connect(&m_comm, &SerialComm::deviceLost, this, &ConnectForm::deviceLost);
    // Needs every control created above, since it names them through their pointers.
    nameControls();
}

void ConnectForm::nameControls()
{
    ::nameControls({{Combo1, "Combo1"}, {btn_conn, "btn_conn"}, {Image2, "Image2"},
        {Image1, "Image1"}, {Timer1, "Timer1"}, {btn_connTimer, "btn_connTimer"},
        {reconnectTimer, "reconnectTimer"}});
    nameControlArray(Image3, QStringLiteral("Image3"));
    nameControlArray(Label1, QStringLiteral("Label1"));
}

void ConnectForm::Form_Load()
{
    setGeometry(0, 0, 938, 40);
    // Restarts the blink cycle: the next tick shows picture 3.
    colourCounter = 2;
    for (int i = 1; i <= 16; ++i)
        Combo1->addItem(QStringLiteral("COM%1").arg(i));
    Combo1->setPortText(QStringLiteral("COM3"));
    Combo1->move(Combo1->x(), px(200));
}

void ConnectForm::showPortName(const QString &portName)
{
    Combo1->setPortText(portName);
}

void ConnectForm::connectTo(const QString &portName)
{
    Combo1->setEditText(portName);
    btn_conn_Click();
}

void ConnectForm::focusPortBox()
{
    Combo1->setFocus();
}

QList<QWidget *> ConnectForm::tabChain() const
{
    return {Combo1, btn_conn};
}

void ConnectForm::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    drawBackground(p, QStringLiteral("connectform_bg"), {950, 40}, event->region());
}

void ConnectForm::setButtonPicture(int index)
{
    btn_conn->setPixmap(picture(buttonPicture(index), {100, 30}));
    btn_conn->setProperty("pictureIndex", index);
}

// Only kLinkOn picks the on picture; any other index shows the off picture.
void ConnectForm::setLinkRow(int index)
{
    const QPixmap pixmap = picture(
        index == kLinkOn ? QStringLiteral("link_on") : QStringLiteral("link_off"), {40, 41});
    for (QLabel *l : Image3) {
        l->setPixmap(pixmap);
        l->setProperty("pictureIndex", index);
    }
}

QString ConnectForm::portErrorText(
    SerialComm::OpenError error, const QString &device, const QString &systemReason)
{
    return QStringLiteral("port error!\n") + openErrorReason(error, device, systemReason);
}

void ConnectForm::btn_connTimer_Timer()
{
    // The counter cycles 2, 3, 4: from 4 it drops to 1 and the increment makes it 2, so the pale
    // picture 1 never appears while blinking.
    if (colourCounter == 4)
        colourCounter = 1;
    ++colourCounter;
    setButtonPicture(colourCounter);
}

void ConnectForm::startResync()
{
    // Threshold 0 stops frame reception until Timer1_Timer finds the line quiet.
    if (m_comm.RThreshold() != 0)
        m_comm.setRThreshold(0);
    // Reset at each start, so the busy notice comes at most once per wait.
    m_busyTicks = 0;
    Timer1->start();
}

void ConnectForm::showConnected(const QString &portName)
{
    // Remembered so that deviceLost knows which bridge to watch for; it stays empty when the
    // device cannot be identified.
    m_connectedDevice = m_devices.identify(m_comm.devicePath());
    btn_connTimer->stop();
    Combo1->setPortText(portName);
    // Disabled while the port is open; Combo1_Enter checks PortOpen for the same reason, since
    // Enter bypasses the button.
    btn_conn->setEnabled(false);
    setButtonPicture(kPaleButton);
    startResync();
}

void ConnectForm::btn_conn_Click()
{
    const QString portName = Combo1->currentText();
    // Only a name that yields a nonzero number changes the port number; the device path is taken
    // from the name regardless.
    if (const int n = comPortNumber(portName))
        m_comm.setCommPort(n);
    const QString device = portDevicePath(portName);
    if (device.isEmpty()) {
        m_messages.tell(QStringLiteral("port error!\nEs ist kein Anschluss angegeben. Bitte wählen "
                                       "Sie einen aus der Liste oder geben Sie ein Gerät ein."));
        return;
    }
    openAndConnect(portName, device, false);
}

// Returns true only when the port opened. On any failure the reason comes from the probe (port not
// free), from the port's own open error, or from the port already being open. With quiet set, as
// the reconnect timer calls it, the failure is not shown.
bool ConnectForm::openAndConnect(const QString &portName, const QString &device, bool quiet)
{
    PortProbe::Failure failure;
    const bool free = m_probe.probe(device, &failure);
    if (free && !m_comm.PortOpen()) {
        m_comm.setDevicePath(device);
        if (m_comm.setPortOpen(true)) {
            // A successful open ends any wait for a lost bridge and clears the loss note on
            // OFFLINE.
            reconnectTimer->stop();
            Label1[0]->setToolTip({});
            showConnected(portName);
            return true;
        }
        failure = {m_comm.openError(), m_comm.errorString()};
    } else if (free) {
        failure
            = {SerialComm::OpenError::Other, QStringLiteral("Der Anschluss ist schon geöffnet.")};
    }
    if (!quiet)
        m_messages.tell(portErrorText(failure.error, device, failure.reason));
    return false;
}

void ConnectForm::reconnectTimer_Timer()
{
    // The timer stops itself once the port is open again by any route, or when there is nothing to
    // wait for.
    if (m_comm.PortOpen() || !m_lostDevice) {
        reconnectTimer->stop();
        return;
    }
    // The same bridge, wherever the system put it when it came back; the user may have
    // tried another port meanwhile.
    const QString device = m_devices.find(*m_lostDevice);
    // The bridge is not back yet; the next tick looks again.
    if (device.isEmpty())
        return;
    // The name is derived from where the device is now, so the box shows the port it actually
    // reopened on.
    const QString portName = portNameOf(device);
    if (const int n = comPortNumber(portName))
        m_comm.setCommPort(n);
    openAndConnect(portName, device, true);
}

// Shared by going offline and closing for exit: reception stopped, any running resynchronisation
// stopped, OFFLINE shown, and the readout told.
void ConnectForm::showLinkClosed()
{
    m_comm.setRThreshold(0);
    Timer1->stop();
    setLinkRow(kLinkOff);
    Label1[0]->show();
    Label1[1]->hide();
    m_readout.showOffline();
}

void ConnectForm::goOffline()
{
    // Unlike showClosedForExit, this invites a new connection: blinking button, enabled again.
    showLinkClosed();
    btn_connTimer->start();
    btn_conn->setEnabled(true);
}

void ConnectForm::showClosedForExit()
{
    // The program is ending: the strip tells the truth while the last questions are up,
    // but nothing invites a new connection or waits for a lost one.
    reconnectTimer->stop();
    btn_connTimer->stop();
    showLinkClosed();
}

void ConnectForm::Combo1_Click()
{
    reconnectTimer->stop(); // the user chooses another port: stop waiting for the lost one
    Label1[0]->setToolTip({});
    if (!m_comm.PortOpen())
        return;
    // A pick while connected closes the port first; the user then connects with the button.
    m_comm.setPortOpen(false);
    goOffline();
}

void ConnectForm::Combo1_Enter()
{
    // The keyboard's way to the connect button; the button is disabled while the port is
    // open, and so is this.
    if (!m_comm.PortOpen())
        btn_conn_Click();
}

void ConnectForm::deviceLost()
{
    // The strip goes offline before the loss is examined, whether or not the device can come back.
    goOffline();
    // A USB bridge comes back when plugged in again; a pseudo-terminal never does, and its
    // number goes to the next program that asks for one.
    m_lostDevice = m_connectedDevice;
    if (!m_lostDevice) {
        Label1[0]->setToolTip(
            QStringLiteral("Die Verbindung zu %1 ist abgerissen.").arg(m_comm.devicePath()));
        return;
    }
    Label1[0]->setToolTip(QStringLiteral("Die Verbindung zu %1 ist abgerissen. Kalvendo verbindet "
                                         "sich wieder, sobald das Gerät zurück ist.")
                              .arg(m_comm.devicePath()));
    reconnectTimer->start();
}

void ConnectForm::Timer1_Timer()
{
    // A resynchronisation started after the user closed the port has nothing to wait
    // for: the strip stays offline.
    if (!m_comm.PortOpen()) {
        Timer1->stop();
        return;
    }
    // Any waiting bytes are thrown away and this tick counts as busy; only a tick with nothing
    // waiting ends the wait. Because the count is compared with ==, the notice appears once per
    // wait even if the line stays busy.
    if (m_comm.InBufferCount() > 0) {
        m_comm.setInBufferCount(0);
        if (++m_busyTicks == busyTicksBeforeNotice)
            m_messages.tell(
                QStringLiteral("Auf %1 kommen ununterbrochen Daten, ohne die Pausen, die das "
                               "Messgerät zwischen zwei Messwerten macht. Kalvendo wartet "
                               "weiter auf eine ruhige Leitung. Bitte prüfen Sie, ob an "
                               "diesem Anschluss das Messgerät angeschlossen ist.")
                    .arg(m_comm.devicePath()));
        return;
    }
    // A quiet tick: reception resumes with a nonzero threshold, and the strip switches to ONLINE
    // with the link row on.
    m_comm.setRThreshold(8);
    Timer1->stop();
    Label1[0]->hide();
    Label1[1]->show();
    m_readout.showOnline();
    setLinkRow(kLinkOn);
}
