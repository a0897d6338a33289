// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

// A form's control by the name it bears on the form ("Label4", "Image3(2)" for an element
// of a control array), found by its object name as an inspection tool finds it. A name
// that is not there ends the test at once: a renamed control must not pass unseen.
template <typename T = QObject> T *control(const QObject *form, const QString &name)
{
    T *found = form->findChild<T *>(name);
    if (!found)
        qFatal("%s has no control %s", qPrintable(form->objectName()), qPrintable(name));
    return found;
}

// The elements of a control array in index order: "Image3(0)", "Image3(1)", ...
template <typename T = QObject> QList<T *> controls(const QObject *form, const QString &name)
{
    QList<T *> found;
    while (T *element = form->findChild<T *>(QStringLiteral("%1(%2)").arg(name).arg(found.size())))
        found << element;
    if (found.isEmpty())
        qFatal("%s has no control array %s", qPrintable(form->objectName()), qPrintable(name));
    return found;
}
