// A plain X client for the X11 tests: a window that takes the keyboard focus and logs
// every key it receives to a file, one line each ("press F9", "release F9"), and every
// ring of the X bell ("bell").
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LOGFILE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    std::FILE* log = std::fopen(argv[1], "w");
    if (!log)
        return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 50, 200, 100, 1,
                                        BlackPixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, window, "keylog");
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    int xkbEvent = 0, unused = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(display, &unused, &xkbEvent, &unused, &major, &minor);
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            std::fprintf(log, "ready\n");
        } else if (event.type == xkbEvent) {
            std::fprintf(log, "bell\n");
        } else if (event.type == KeyPress || event.type == KeyRelease) {
            KeySym keysym = XLookupKeysym(&event.xkey, 0);
            const char* name = XKeysymToString(keysym);
            std::fprintf(log, "%s %s\n", event.type == KeyPress ? "press" : "release",
                         name ? name : "?");
        }
        std::fflush(log);
    }
}
