// A plain X client for the X11 tests: locks the keyboard group given as its argument (0 is
// the layout's first), then prints the group the server reports as locked.
#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int unused = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &unused, &unused, &unused, &major, &minor))
        return 1;
    if (argc > 1)
        XkbLockGroup(display, XkbUseCoreKbd, unsigned(std::atoi(argv[1])));
    XSync(display, False);
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return 1;
    std::printf("%d\n", int(state.locked_group));
    XCloseDisplay(display);
    return 0;
}
