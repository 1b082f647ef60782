/*
 * Finds the frame widths by having the window manager answer for a throwaway window. The request
 * is sent, the answer is awaited as a property change on that window, and the window is destroyed
 * whether or not one came. The result, zeros included, is kept for the life of the program, so the
 * display of the first call decides it.
 */
#include "platform/x11/frame_extents.h"

#include "platform/x11/window_identity.h"
#include "platform/x11/window_property.h"

#include <X11/Xatom.h>

#include <chrono>
#include <optional>
#include <poll.h>
#include <vector>

namespace tolvex::x11 {
namespace {

constexpr auto kAnswerTime = std::chrono::milliseconds(300);

std::optional<FrameExtents> ReadExtents(::Display* display, Window window) {
    std::vector<long> values = LongsProperty(
        display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4);
    // The four values are left, right, top and bottom, in the order of the struct's fields; any
    // other count is taken as no answer yet.
    if (values.size() != 4)
        return std::nullopt;
    return FrameExtents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

// Waits for the window manager to write the property, leaving every other event queued.
std::optional<FrameExtents> AwaitExtents(::Display* display, Window probe) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kAnswerTime;
    for (;;) {
        XEvent event;
        while (XCheckTypedWindowEvent(display, probe, PropertyNotify, &event))
            if (std::optional<FrameExtents> extents = ReadExtents(display, probe))
                return extents;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        // A remainder under one millisecond is cut to 0 and ends the wait.
        if (left.count() <= 0)
            return std::nullopt;
        // Xlib's queue has been searched by now, which matters because poll sees only unread bytes
        // on the socket, not events already queued.
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, int(left.count()));
        XEventsQueued(display, QueuedAfterReading);
    }
}

FrameExtents AskWindowManager(::Display* display) {
    if (!WindowManagerRuns(display))
        return {};
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
    SetWindowType(display, probe, "_NET_WM_WINDOW_TYPE_UTILITY");
    // Selected before the request goes out, or a quick answer could change the property unnoticed.
    XSelectInput(display, probe, PropertyChangeMask);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    std::optional<FrameExtents> extents = AwaitExtents(display, probe);
    XDestroyWindow(display, probe);
    return extents.value_or(FrameExtents{});
}

} // namespace

FrameExtents ToolWindowFrame(::Display* display) {
    static std::optional<FrameExtents> asked;
    if (!asked)
        asked = AskWindowManager(display);
    return *asked;
}

} // namespace tolvex::x11
