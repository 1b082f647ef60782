#include "platform/x11/bar_place.h"

#include "platform/kernel/profile.h"
#include "platform/x11/frame_extents.h"
#include "platform/x11/monitors.h"
#include "platform/x11/widgets.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/work_area.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace tolvex::x11 {
namespace {

// A drag reports every step; only where it ends is written.
constexpr double kSettleSeconds = 0.4;

// The monitor of that name, else the primary one: an unplugged monitor's bar comes back on
// the primary monitor, at the same offset, pulled inside.
const Monitor& MonitorNamed(const std::vector<Monitor>& monitors, const std::string& name) {
    for (const Monitor& monitor : monitors)
        if (monitor.name == name)
            return monitor;
    return monitors.front();
}

} // namespace

void BarPlaceKeeper::Place(int w, int h, int& x, int& y) {
    if (!read_) {
        saved_ = ReadBarPlace();
        read_ = true;
    }
    std::vector<Monitor> monitors = ListMonitors(fl_display);
    const Monitor& monitor =
        saved_ ? MonitorNamed(monitors, saved_->monitor) : MonitorOf(monitors, x, y, w, h);
    if (saved_) {
        x = monitor.x + saved_->x;
        y = monitor.y + saved_->y;
    }
    // The frame the window manager draws around it stays inside as well.
    const FrameExtents frame = ToolWindowFrame(fl_display);
    int frameX = x - frame.left, frameY = y - frame.top;
    PullInside(WorkArea(fl_display, monitor), frameX, frameY, w + frame.left + frame.right,
               h + frame.top + frame.bottom);
    x = frameX + frame.left;
    y = frameY + frame.top;
    putAt_ = {x, y};
}

void BarPlaceKeeper::Shown(TopWindow& bar) {
    if (!watching_) {
        Fl::add_system_handler(OnEvent, this);
        watching_ = true;
    }
    shown_ = &bar;
    putAt_ = {bar.x(), bar.y()}; // FLTK may have nudged it into the screen
    settled_ = !WindowManagerRuns(fl_display);
}

// The window manager has framed and placed the bar; the moves FLTK heard of meanwhile
// (the frame's own place among them) were not the user's. Where the bar really is now, if
// not where it was put, is the window manager's choice, not the user's either.
void BarPlaceKeeper::Managed(TopWindow& bar) {
    settled_ = true;
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(fl_display, fl_xid(&bar), DefaultRootWindow(fl_display), 0, 0, &x, &y,
                          &child);
    putAt_ = {x, y};
}

// The bar first becomes visible once the window manager has framed and placed it.
int BarPlaceKeeper::OnEvent(void* event, void* keeper) {
    auto* self = static_cast<BarPlaceKeeper*>(keeper);
    const XEvent& x = *static_cast<XEvent*>(event);
    if (x.type == VisibilityNotify && !self->settled_ && self->shown_ && self->shown_->shown() &&
        x.xvisibility.window == fl_xid(self->shown_))
        self->Managed(*self->shown_);
    return 0;
}

void BarPlaceKeeper::Moved(TopWindow& bar) {
    if (!settled_ || putAt_ == std::make_pair(bar.x(), bar.y()))
        return; // the window manager placing it, or saying it is where we put it
    putAt_.reset();
    moving_ = &bar;
    Fl::remove_timeout(SaveLater, this);
    Fl::add_timeout(kSettleSeconds, SaveLater, this);
}

void BarPlaceKeeper::MonitorsChanged(TopWindow& bar) {
    if (moving_ == &bar)
        return; // the user is placing it
    int x = bar.x(), y = bar.y();
    Place(bar.w(), bar.h(), x, y);
    if (x != bar.x() || y != bar.y())
        bar.position(x, y);
}

void BarPlaceKeeper::Closing(TopWindow& bar) {
    if (shown_ == &bar)
        shown_ = nullptr;
    if (moving_ != &bar)
        return;
    Fl::remove_timeout(SaveLater, this);
    Save(bar);
    moving_ = nullptr;
}

void BarPlaceKeeper::SaveLater(void* keeper) {
    auto* self = static_cast<BarPlaceKeeper*>(keeper);
    if (!self->moving_)
        return;
    self->Save(*self->moving_);
    self->moving_ = nullptr;
    // Input is being awaited, when the platform would flush; so the place is on disk
    // before the session may end.
    ProfileFlush();
}

void BarPlaceKeeper::Save(const TopWindow& bar) {
    std::vector<Monitor> monitors = ListMonitors(fl_display);
    const Monitor& monitor = MonitorOf(monitors, bar.x(), bar.y(), bar.w(), bar.h());
    BarPlace place{monitor.name, bar.x() - monitor.x, bar.y() - monitor.y};
    if (saved_ == place)
        return;
    SaveBarPlace(place);
    saved_ = place;
}

} // namespace tolvex::x11
