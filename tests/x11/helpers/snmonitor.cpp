// Watches the display's startup notification as a window manager does, and prints one
// line a sequence event: "new ID NAME ICON" and "remove ID".
#define SN_API_NOT_YET_FROZEN
#include <libsn/sn-monitor.h>

#include <X11/Xlib.h>
#include <cstdio>

namespace {

const char* OrNone(const char* text) {
    return text && *text ? text : "-";
}

void OnEvent(SnMonitorEvent* event, void*) {
    SnStartupSequence* sequence = sn_monitor_event_get_startup_sequence(event);
    const char* id = sn_startup_sequence_get_id(sequence);
    switch (sn_monitor_event_get_type(event)) {
    case SN_MONITOR_EVENT_INITIATED:
        std::printf("new %s %s %s\n", id, OrNone(sn_startup_sequence_get_name(sequence)),
                    OrNone(sn_startup_sequence_get_icon_name(sequence)));
        break;
    case SN_MONITOR_EVENT_COMPLETED: std::printf("remove %s\n", id); break;
    default: return;
    }
    std::fflush(stdout);
}

} // namespace

int main() {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return 1;
    // The messages come as client messages to the root window, for property watchers.
    XSelectInput(x, DefaultRootWindow(x), PropertyChangeMask);
    SnDisplay* display = sn_display_new(x, nullptr, nullptr);
    SnMonitorContext* monitor =
        sn_monitor_context_new(display, DefaultScreen(x), OnEvent, nullptr, nullptr);
    std::printf("watching\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(x, &event);
        sn_display_process_event(display, &event);
    }
    sn_monitor_context_unref(monitor);
}
