// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The port box of the connection strip: an editable list of ports whose only "click" is a
// pick the user makes on purpose, from the opened list or with the arrow keys. QComboBox
// also reports an activation when the box loses the focus or gets Enter with a text that
// matches an entry, and on a wheel notch over the closed box; none of those may close a
// live port, so none of them is a pick here. Enter is the keyboard's way to connect.
class PortBox final : public QComboBox {
    Q_OBJECT
public:
    explicit PortBox(QWidget *parent = nullptr);

    // Shows a port name; an entry of the list with that text becomes the current one, so
    // that the arrow keys go on from there.
    void setPortText(const QString &name);

    void showPopup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void picked(int index);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Arms the next activation as a pick, for this event's handling only.
    void armPick();

    bool m_pickArmed = false;
};
