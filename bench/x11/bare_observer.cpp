// The least a system-wide hotkey can cost on X: an XInput2 observer of raw key releases
// on the root window that starts a program with posix_spawn. The hotkey measurement runs
// it beside the real daemons as the limit to approach. Usage: PROGRAM ARGUMENT
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM ARGUMENT\n", argv[0]);
        return 2;
    }
    std::signal(SIGCHLD, SIG_IGN); // no zombies
    Display* display = XOpenDisplay(nullptr);
    int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success)
        return 1;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    KeyCode f9 = XKeysymToKeycode(display, XK_F9);
    for (;;) {
        XEvent next;
        XNextEvent(display, &next);
        if (next.type != GenericEvent || next.xcookie.extension != opcode ||
            !XGetEventData(display, &next.xcookie))
            continue;
        auto* raw = static_cast<XIRawEvent*>(next.xcookie.data);
        if (raw->detail == f9) {
            char* child[] = {argv[1], argv[2], nullptr};
            pid_t pid;
            posix_spawn(&pid, argv[1], nullptr, nullptr, child, environ);
        }
        XFreeEventData(display, &next.xcookie);
    }
}
