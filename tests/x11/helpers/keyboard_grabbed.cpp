// Says whether another client holds the keyboard grabbed: prints "grabbed" (status 0) or
// "free" (status 1). It tries to grab the keyboard itself and lets go at once.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                               GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    bool grabbed = result == AlreadyGrabbed || result == GrabFrozen;
    std::puts(grabbed ? "grabbed" : "free");
    return grabbed ? 0 : 1;
}
