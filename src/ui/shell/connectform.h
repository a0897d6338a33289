// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/devicefinder.h"
#include "core/link/serialcomm.h"

#include <QWidget>

#include <array>

class LinkStateView;
class MessageBox;
class PictureButton;
class PortProbe;
class PortBox;
class QLabel;
class QTimer;

// The strip across the top of the main window: the port to connect to, the connect
// button, the link row between the instrument and the computer, and OFFLINE or ONLINE.
// It also owns the resynchronisation that aligns the meter's frames.
class ConnectForm final : public QWidget {
    Q_OBJECT
public:
    ConnectForm(SerialComm &comm, PortProbe &probe, const DeviceFinder &devices,
        MessageBox &messages, LinkStateView &readout, QWidget *parent = nullptr);

    void Form_Load();

    // The state the start-up's automatic open leaves: port name shown, button pale, the
    // resynchronisation running.
    void showConnected(const QString &portName);
    // Stop frame reception and wait for a quiet line before taking frames again.
    void startResync();

    void Combo1_Click();
    void btn_conn_Click();
    // Enter in the port box.
    void Combo1_Enter();
    void btn_connTimer_Timer();
    void Timer1_Timer();
    // The port was closed because the program ends: OFFLINE, without the blinking button
    // and without waiting for the device.
    void showClosedForExit();
    // The device went away while open: offline as after a pick from the list.
    void deviceLost();

    // "port error!" with what the user can do about it on a second line.
    static QString portErrorText(
        SerialComm::OpenError error, const QString &device, const QString &systemReason);

    // After a USB bridge went away while open, once a second: is the same bridge back, on
    // whichever ttyUSB number? Then connect to it again as a click on the connect button
    // would. Not after the user closed the port, and never for a pseudo-terminal.
    void reconnectTimer_Timer();

    // The port's name shown in the box, as the start-up's open or a reconnection shows it.
    void showPortName(const QString &portName);
    // The name typed into the box and the connect button clicked, as a user connects.
    void connectTo(const QString &portName);
    // The keyboard's first stop: the port box.
    void focusPortBox();
    // The strip's controls in the order Tab reaches them.
    QList<QWidget *> tabChain() const;

    // A line that never pauses is no meter: after this many busy ticks (5 s) the user
    // is told, once per wait.
    static constexpr int busyTicksBeforeNotice = 250;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void nameControls();
    void setButtonPicture(int index);
    void setLinkRow(int index);
    void showLinkClosed();
    void goOffline();
    bool openAndConnect(const QString &portName, const QString &device, bool quiet);

    // Controls, named as on the form.
    PortBox *Combo1 = nullptr;
    PictureButton *btn_conn = nullptr;
    QLabel *Image2 = nullptr;
    std::array<QLabel *, 8> Image3{};
    QLabel *Image1 = nullptr;
    std::array<QLabel *, 2> Label1{};
    QTimer *Timer1 = nullptr;
    QTimer *btn_connTimer = nullptr;
    QTimer *reconnectTimer = nullptr;
    int colourCounter = 2;

    std::optional<DeviceIdentity> m_connectedDevice; // the bridge the port is open on
    std::optional<DeviceIdentity> m_lostDevice; // the bridge to watch for after a loss
    int m_busyTicks = 0; // resynchronisation ticks in a row that found bytes waiting

    SerialComm &m_comm;
    PortProbe &m_probe;
    const DeviceFinder &m_devices;
    MessageBox &m_messages;
    LinkStateView &m_readout;
};
