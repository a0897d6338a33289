// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <mosquitto.h>

// The functions of libmosquitto the client uses. The library is loaded the first time a
// client starts, not with the program: with the TLS libraries it brings it adds 1.7 MB to
// a process, which a run that publishes nothing does not pay.
// clang-format off
#define KALVENDO_MOSQUITTO_FUNCTIONS(X)                                                    \
    X(lib_init) X(connack_string) X(strerror) X(destroy) X(threaded_set) X(int_option)     \
    X(connect_callback_set) X(disconnect_callback_set) X(publish_callback_set)             \
    X(reconnect_delay_set) X(will_set) X(username_pw_set) X(tls_set) X(user_data_set)      \
    X(connect_async) X(loop_forever) X(disconnect) X(publish)
// clang-format on

struct LibMosquitto {
#define KALVENDO_MOSQUITTO_POINTER(name) decltype(&::mosquitto_##name) name = nullptr;
    KALVENDO_MOSQUITTO_FUNCTIONS(KALVENDO_MOSQUITTO_POINTER)
#undef KALVENDO_MOSQUITTO_POINTER
    decltype(&::mosquitto_new) new_ = nullptr; // mosquitto_new: "new" is taken in C++

    // Loads the library once for the process and sets it up; nullptr with the reason in
    // *error when it is missing.
    static const LibMosquitto *load(QString *error);
};
