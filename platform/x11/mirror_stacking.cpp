// How the mirrored windows stand to one another, as the window manager is told: each
// dialog above the window it belongs to, the bar's dialogs above the bar.
#include "platform/x11/mirror.h"

#include <FL/x.H>

namespace tolvex::x11 {

WindowRole Mirror::RoleOf(const Top& top) const {
    if (top.templateName == kBarTemplate)
        return WindowRole::Bar;
    return top.modal || top.owner ? WindowRole::Dialog : WindowRole::Main;
}

const Mirror::Top* Mirror::OpenBar() const {
    for (const auto& [handle, top] : tops_)
        if (top.templateName == kBarTemplate && top.window->shown())
            return &top;
    return nullptr;
}

Window Mirror::ShownWindowOf(const std::string& templateName) const {
    for (const auto& [handle, top] : tops_)
        if (top.templateName == templateName && top.visible && top.window->shown())
            return fl_xid(top.window);
    return None;
}

Window Mirror::ShownXid(HWND handle) const {
    auto top = tops_.find(handle);
    return top != tops_.end() && top->second.window->shown() ? fl_xid(top->second.window) : None;
}

// The library opens its dialogs for the bar's owner; on the screen they belong to the bar
// they were opened from. A message box stays with the window it names, and one that names
// none (a notice of the first start) stands above all of our windows.
Window Mirror::TransientTarget(const Top& top) const {
    const Top* bar = OpenBar();
    if (bar && top.owner && top.owner == bar->owner && top.templateName != kMessageBoxTemplate)
        return fl_xid(bar->window);
    Window owner = ShownXid(top.owner);
    return owner != None ? owner : DefaultRootWindow(fl_display);
}

bool Mirror::KeptAbove(const Top& top) const {
    return barAbove_ && RoleOf(top) != WindowRole::Main;
}

WindowHints Mirror::HintsFor(const Top& top) const {
    WindowHints hints;
    hints.role = RoleOf(top);
    hints.modal = top.modal;
    hints.above = KeptAbove(top);
    if (hints.role == WindowRole::Bar)
        hints.transientFor = ShownXid(top.owner); // none while the host's window stays hidden
    else if (hints.role == WindowRole::Dialog)
        hints.transientFor = TransientTarget(top);
    return hints;
}

} // namespace tolvex::x11
