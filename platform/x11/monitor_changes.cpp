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
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    Fl::add_system_handler(OnEvent, this);
    return true;
}

// Only looks: FLTK follows the change too.
int MonitorChanges::OnEvent(void* event, void* self) {
    auto* watch = static_cast<MonitorChanges*>(self);
    auto* x = static_cast<XEvent*>(event);
    if (x->type == watch->eventBase_ + RRScreenChangeNotify) {
        XRRUpdateConfiguration(x);
        if (watch->changed)
            watch->changed();
    }
    return 0;
}

} // namespace tolvex::x11
