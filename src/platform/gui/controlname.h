// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <initializer_list>
#include <utility>

// A form keeps its controls to itself, under the names they bear on the form ("Label4").
// Each control also carries its name as its object name, with an element of a control
// array named by its index ("Image3(2)"), so that the tests and inspection tools find it
// there, as they find the widgets of a form that Qt Designer drew.
inline void nameControls(std::initializer_list<std::pair<QObject *, const char *>> controls)
{
    for (const auto &[control, name] : controls)
        control->setObjectName(QString::fromLatin1(name));
}

template <typename T, std::size_t N>
void nameControlArray(const std::array<T *, N> &controls, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (controls[i])
            controls[i]->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i));
}
