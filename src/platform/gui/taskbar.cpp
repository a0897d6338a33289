// SPDX-License-Identifier: GPL-3.0-or-later
#include "taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// Interns an atom by name; only_if_exists is 0, so the server creates a name it does not know yet.
// A missing reply yields XCB_ATOM_NONE. The reply is allocated by xcb and freed here;
// free(nullptr) does nothing.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

// Returns without effect when the program does not run on X11, when the widget is not a top-level
// window, or when either atom cannot be interned.
void keepOutOfTaskbar(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->isWindow())
        return;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // A mapped window's states are changed by a message to the root window, which the
    // window manager acts on.
    xcb_client_message_event_t message;
    // Zeroing leaves the second property (data32[2]) and the last data word at 0, so only the one
    // state is added.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = state;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = skipTaskbar;
    message.data.data32[3] = 1; // from an application
    // The message goes to the root window of the connection's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The message reaches the window manager only through these substructure masks on the root
    // window, which the window manager selects.
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    // Flushing sends the request now instead of leaving it buffered until Qt's next write.
    xcb_flush(connection);
}
