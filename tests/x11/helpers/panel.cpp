// A desktop panel for the X11 tests: a dock window along the top or the bottom edge of the
// screen that keeps a strip of it for itself (_NET_WM_STRUT_PARTIAL), from x to x + width.
// It prints "ready" once mapped and stays until it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 5 || (std::strcmp(argv[1], "top") != 0 && std::strcmp(argv[1], "bottom") != 0)) {
        std::fprintf(stderr, "usage: %s top|bottom THICKNESS X WIDTH\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const bool top = std::strcmp(argv[1], "top") == 0;
    const int thickness = std::atoi(argv[2]), x = std::atoi(argv[3]), width = std::atoi(argv[4]);
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    const int y = top ? 0 : screenH - thickness;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width,
                                        thickness, 0, 0, WhitePixel(display, 0));
    XStoreName(display, window, "test panel");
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
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
