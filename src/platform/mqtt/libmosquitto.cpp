// SPDX-License-Identifier: GPL-3.0-or-later
#include "libmosquitto.h"

#include <QLibrary>

// The lambda runs only on the first call; later calls reuse its result. A failure is not retried,
// and its message is given again each time.
const LibMosquitto *LibMosquitto::load(QString *error)
{
    // Loaded on the main thread, before any client's thread starts; never unloaded.
    static QString failure;
    static const LibMosquitto *loaded = []() -> const LibMosquitto * {
        // With version 1, QLibrary looks for the versioned shared library libmosquitto.so.1.
        static QLibrary library(QStringLiteral("mosquitto"), 1);
        static LibMosquitto functions;
        if (!library.load()) {
            failure = library.errorString();
            return nullptr;
        }
// Each pointer is resolved from "mosquitto_" plus its member name. Loading stops at the first
// missing symbol and leaves the result null.
#define KALVENDO_MOSQUITTO_RESOLVE(name)                                                           \
    functions.name                                                                                 \
        = reinterpret_cast<decltype(functions.name)>(library.resolve("mosquitto_" #name));         \
    if (!functions.name) {                                                                         \
        failure = library.errorString();                                                           \
        return nullptr;                                                                            \
    }
        // One resolve step is expanded per listed name. mosquitto_new is resolved separately
        // because its member is named new_.
        KALVENDO_MOSQUITTO_FUNCTIONS(KALVENDO_MOSQUITTO_RESOLVE)
#undef KALVENDO_MOSQUITTO_RESOLVE
        functions.new_
            = reinterpret_cast<decltype(functions.new_)>(library.resolve("mosquitto_new"));
        if (!functions.new_) {
            failure = library.errorString();
            return nullptr;
        }
        // lib_init runs only after every symbol has resolved, once for the process.
        functions.lib_init();
        return &functions;
    }();
    // *error is written only on failure, so a caller that may see a failure must pass a valid
    // pointer.
    if (!loaded)
        *error = QStringLiteral("libmosquitto lässt sich nicht laden (Paket libmosquitto1): %1")
                     .arg(failure);
    return loaded;
}
