// A desktop panel for the X11 tests: a dock window along the top or the bottom edge of the
// screen that keeps a strip of it for itself (_NET_WM_STRUT_PARTIAL), from x to x + width.
// It writes "ready" to FILE once mapped and stays until it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

int main(int argc, char** argv) {
    if (argc < 6 || (std::strcmp(argv[2], "top") != 0 && std::strcmp(argv[2], "bottom") != 0)) {
        std::fprintf(stderr, "usage: %s FILE top|bottom THICKNESS X WIDTH\n", argv[0]);
        return 2;
    }
    ++argv; // the edge and the numbers follow the file
    Display* display = XOpenDisplay(nullptr);
    std::FILE* report = std::fopen(argv[0], "w");
    if (!display || !report)
        return 1;
    const bool top = std::strcmp(argv[1], "top") == 0;
    const int thickness = std::atoi(argv[2]), x = std::atoi(argv[3]), width = std::atoi(argv[4]);
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    const int y = top ? 0 : screenH - thickness;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, thickness,
                                        0, 0, WhitePixel(display, 0));
    XStoreName(display, window, "test panel");
    XSizeHints where{};
    where.flags = USPosition | PPosition;
    where.x = x;
    where.y = y;
    XSetWMNormalHints(display, window, &where);
    long strut[12] = {};
    strut[top ? 2 : 3] = thickness;
    strut[top ? 8 : 10] = x;
    strut[top ? 9 : 11] = x + width - 1;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);
    // A window manager that is still starting may drop the request: it is made again.
    bool mapped = false;
    for (;;) {
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display) && poll(&wait, 1, 500) == 0 && !mapped) {
            XMapWindow(display, window);
            XFlush(display);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !mapped) {
            mapped = true;
            std::fprintf(report, "ready\n");
            std::fflush(report);
        }
    }
}
