// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names are bytes. A name given on the command line may hold bytes that are no UTF-8
// (a device link or a file made under another code page), and Qt's own conversion would
// turn each of them into U+FFFD, so that the name no longer leads to the file. Here such a
// byte is kept as a lone surrogate, U+DC80 plus the byte (as Python's "surrogateescape"
// keeps it), and comes back byte for byte when the name is handed to the system.

// The command line as the system gave it.
QStringList argumentsAsGiven(int argc, const char *const *argv);
// A name made from the system's bytes (a link's target, a canonical path).
QString nameFromNative(const QByteArray &bytes);
// The bytes to hand to the system for a name.
QByteArray nativeName(const QString &name);
// The name for a person to read: a kept byte shows as U+FFFD.
QString shownName(const QString &name);
