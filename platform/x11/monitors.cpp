/*
 * Lists the monitors through RandR and does the geometry that fits a window onto one of them.
 * ListMonitors returns at least one entry, and MonitorOf depends on that: it takes the front of
 * the list without checking. MonitorOf's result refers into the caller's list, so that list must
 * outlive it.
 */
#include "platform/x11/monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace tolvex::x11 {
namespace {

bool HasMonitorList(::Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || minor >= 5);
}

int Overlap(const Monitor& m, int x, int y, int w, int h) {
    int across = std::min(m.x + m.w, x + w) - std::max(m.x, x);
    int down = std::min(m.y + m.h, y + h) - std::max(m.y, y);
    return across > 0 && down > 0 ? across * down : 0;
}

} // namespace

std::vector<Monitor> ListMonitors(::Display* display) {
    std::vector<Monitor> monitors;
    Window root = DefaultRootWindow(display);
    if (HasMonitorList(display)) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; info && i < count; ++i) {
            char* name = XGetAtomName(display, info[i].name);
            Monitor monitor{name ? name : "", info[i].x, info[i].y, info[i].width, info[i].height};
            if (name)
                XFree(name);
            auto at = info[i].primary ? monitors.begin() : monitors.end();
            monitors.insert(at, monitor);
        }
        if (info)
            XRRFreeMonitors(info);
    }
    if (monitors.empty()) {
        int screen = DefaultScreen(display);
        monitors.push_back(
            {"", 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    return monitors;
}

const Monitor& MonitorOf(const std::vector<Monitor>& monitors, int x, int y, int w, int h) {
    const Monitor* best = &monitors.front();
    int bestArea = 0;
    for (const Monitor& monitor : monitors) {
        // A window without a size counts as one pixel; with no area it would overlap nothing, and
        // the first monitor would win wherever it stood.
        int area = Overlap(monitor, x, y, std::max(1, w), std::max(1, h));
        if (area > bestArea) {
            best = &monitor;
            bestArea = area;
        }
    }
    return *best;
}

void PullInside(const Monitor& monitor, int& x, int& y, int w, int h) {
    // The far edge is applied first, the near edge last. With a monitor at 1920, 1280 wide, an 800
    // wide window at 3000 moves to 2400.
    x = std::max(monitor.x, std::min(x, monitor.x + monitor.w - w));
    y = std::max(monitor.y, std::min(y, monitor.y + monitor.h - h));
}

} // namespace tolvex::x11
