#include "platform/x11/coverage.h"

#include <FL/Fl.H>

namespace tolvex::x11 {

void Coverage::Start() {
    Fl::add_system_handler(OnEvent, this);
}

bool Coverage::Uncovered(Window window) const {
    auto state = states_.find(window);
    return state != states_.end() && state->second.mapped && state->second.uncovered;
}

// Only looks: FLTK handles the same events as before.
int Coverage::OnEvent(void* event, void* self) {
    auto* coverage = static_cast<Coverage*>(self);
    const XEvent& x = *static_cast<XEvent*>(event);
    switch (x.type) {
    // A window just mapped stands above the others until the server says otherwise: a
    // server without a window manager maps it before its visibility events are asked for.
    case MapNotify: coverage->states_[x.xmap.window] = State{true, true}; break;
    case UnmapNotify: coverage->states_[x.xunmap.window] = State{}; break;
    case DestroyNotify: coverage->states_.erase(x.xdestroywindow.window); break;
    case VisibilityNotify:
        coverage->states_[x.xvisibility.window].uncovered =
            x.xvisibility.state == VisibilityUnobscured;
        break;
    default: return 0;
    }
    if (coverage->changed)
        coverage->changed();
    return 0;
}

} // namespace tolvex::x11
