/*
 * Works out how much of a monitor is left beside panels and docks. WorkArea starts from the
 * monitor's full rectangle, goes through the windows on the display, reads the strut each one
 * reserves, if any, and lets Remove move the four edges inwards. Struts are measured from the
 * edges of the whole X screen, not of a monitor, so the screen's size goes along through the
 * helpers.
 */
#include "platform/x11/work_area.h"

#include "platform/x11/window_property.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tolvex::x11 {
namespace {

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then for each edge the range it covers
// (left_start_y, left_end_y, right_start_y, ..., bottom_end_x), all from the screen's edges.
using Strut = std::array<long, 12>;

// Reads up to 1024 items, the default of LongsProperty; a longer list is cut there.
std::vector<long> Cardinals(::Display* display, Window window, const char* name, Atom type) {
    return LongsProperty(display, window, XInternAtom(display, name, False), type);
}

std::optional<Strut> StrutOf(::Display* display, Window window, int screenW, int screenH) {
    std::vector<long> partial = Cardinals(display, window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
    Strut strut{};
    if (partial.size() >= 12) {
        std::copy_n(partial.begin(), 12, strut.begin());
        return strut;
    }
    // Only asked when the partial strut is missing or has fewer than 12 values, so a window that
    // sets both is counted by the more exact one.
    std::vector<long> whole = Cardinals(display, window, "_NET_WM_STRUT", XA_CARDINAL);
    if (whole.size() < 4)
        return std::nullopt;
    std::copy_n(whole.begin(), 4, strut.begin());
    strut[4] = strut[6] = 0; // an old strut covers its whole edge
    strut[5] = strut[7] = screenH - 1;
    strut[8] = strut[10] = 0;
    strut[9] = strut[11] = screenW - 1;
    return strut;
}

std::vector<Window> ClientWindows(::Display* display) {
    Window root = DefaultRootWindow(display);
    std::vector<long> listed = Cardinals(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!listed.empty())
        return {listed.begin(), listed.end()};
    // Without a client list from a window manager, the direct children of the root are taken
    // instead.
    Window unusedRoot = None, unusedParent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, root, &unusedRoot, &unusedParent, &children, &count) && children)
        windows.assign(children, children + count);
    if (children)
        XFree(children);
    return windows;
}

// Both ends belong to the range: one of 0 to 1079 crosses a monitor that starts at 1079 but not
// one that starts at 1080.
bool Crosses(long start, long end, int from, int length) {
    return start <= from + length - 1 && end >= from;
}

// Takes the strut's edges off the area where they cross the monitor.
void Remove(const Strut& strut, const Monitor& monitor, int screenW, int screenH, int& left,
            int& top, int& right, int& bottom) {
    if (strut[0] > 0 && Crosses(strut[4], strut[5], monitor.y, monitor.h))
        left = std::max(left, int(strut[0]));
    // The strut is a width counted from the right: 40 on a screen 3840 wide puts the edge at 3800.
    // A monitor ending at 1920 keeps its own edge, as the smaller value wins.
    if (strut[1] > 0 && Crosses(strut[6], strut[7], monitor.y, monitor.h))
        right = std::min(right, screenW - int(strut[1]));
    if (strut[2] > 0 && Crosses(strut[8], strut[9], monitor.x, monitor.w))
        top = std::max(top, int(strut[2]));
    if (strut[3] > 0 && Crosses(strut[10], strut[11], monitor.x, monitor.w))
        bottom = std::min(bottom, screenH - int(strut[3]));
}

} // namespace

Monitor WorkArea(::Display* display, const Monitor& monitor) {
    int screen = DefaultScreen(display);
    int screenW = DisplayWidth(display, screen), screenH = DisplayHeight(display, screen);
    int left = monitor.x, top = monitor.y;
    // Right and bottom lie one past the last pixel, so the differences below are the width and
    // height.
    int right = monitor.x + monitor.w, bottom = monitor.y + monitor.h;
    for (Window window : ClientWindows(display))
        if (std::optional<Strut> strut = StrutOf(display, window, screenW, screenH))
            Remove(*strut, monitor, screenW, screenH, left, top, right, bottom);
    // A strut that leaves nothing of the monitor is not taken.
    if (right - left < 1 || bottom - top < 1)
        return monitor;
    return Monitor{monitor.name, left, top, right - left, bottom - top};
}

} // namespace tolvex::x11
