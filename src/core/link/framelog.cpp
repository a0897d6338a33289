// SPDX-License-Identifier: GPL-3.0-or-later
#include "framelog.h"

// Defines the frame dump category; its debug messages start off.
Q_LOGGING_CATEGORY(lcFrames, "kalvendo.frames", QtInfoMsg)
