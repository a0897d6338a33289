// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialout.h"

#include "core/link/serialcomm.h"

// Why a device could not be opened, in the user's words, and what to do about it: one or
// two German sentences naming the device. A refused access tells whether the user still
// has to join the dialout group (or install the udev rule) or only to log in again.
QString openErrorReason(
    SerialComm::OpenError error, const QString &device, const QString &systemReason);
QString openErrorReason(SerialComm::OpenError error, const QString &device,
    const QString &systemReason, DialoutState dialout);
