#include "platform/x11/monitor_changes.h"

#include <FL/Fl.H>
#include <X11/extensions/Xrandr.h>

namespace tolvex::x11 {

bool MonitorChanges::Start(::Display* display) {
    int error = 0;
    if (!XRRQueryExtension(display, &eventBase_, &error)) {
        eventBase_ = -1;
        return false;
    }
    Window root = DefaultRootWindow(display);
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
    // Monitors set by hand (xrandr --setmonitor) send no RandR event, only the root's
    // ConfigureNotify.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, root, &attributes))
        XSelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
    root_ = root;
    Fl::add_system_handler(OnEvent, this);
    return true;
}

// Only looks: FLTK follows the change too.
int MonitorChanges::OnEvent(void* event, void* self) {
    auto* watch = static_cast<MonitorChanges*>(self);
    auto* x = static_cast<XEvent*>(event);
    bool screen = x->type == watch->eventBase_ + RRScreenChangeNotify;
    if (screen)
        XRRUpdateConfiguration(x);
    if ((screen || (x->type == ConfigureNotify && x->xconfigure.window == watch->root_)) &&
        watch->changed)
        watch->changed();
    return 0;
}

} // namespace tolvex::x11
