// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a port name means, wherever it comes from: the port box (picked or typed), the
// bridge lookup at start-up, or --port on the command line.

// 1..16 for "COM1".."COM16" (exact, case-sensitive), else 0.
int comPortNumber(const QString &portName);

// The device to probe and open for a port name:
// - "COM1" to "COM16" are the USB-to-serial bridges /dev/ttyUSB0 to /dev/ttyUSB15;
// - a name with a "/" is that path ("/dev/pts/7", "./meter");
// - any other name is a node under /dev ("ttyACM0" is /dev/ttyACM0, "com3" /dev/com3);
// - an empty name means no device at all: empty text.
QString portDevicePath(const QString &portName);

// The name the port box shows for a device: "COM1" to "COM16" for /dev/ttyUSB0 to
// /dev/ttyUSB15, the device path for any other.
QString portNameOf(const QString &devicePath);
