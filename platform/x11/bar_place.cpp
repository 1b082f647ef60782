#include "platform/x11/bar_place.h"

#include "platform/kernel/profile.h"
#include "platform/x11/monitors.h"
#include "platform/x11/widgets.h"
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
    const Monitor& monitor = saved_ ? MonitorNamed(monitors, saved_->monitor)
                                    : MonitorOf(monitors, x, y, w, h);
    if (saved_) {
        x = monitor.x + saved_->x;
        y = monitor.y + saved_->y;
    }
    PullInside(WorkArea(fl_display, monitor), x, y, w, h);
    putAt_ = {x, y};
}

void BarPlaceKeeper::Moved(TopWindow& bar) {
    if (putAt_ == std::make_pair(bar.x(), bar.y()))
        return; // where we put it: the window manager saying so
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
