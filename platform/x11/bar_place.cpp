#include "platform/x11/bar_place.h"

#include "platform/kernel/profile.h"
#include "platform/x11/monitors.h"
#include "platform/x11/widgets.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace tolvex::x11 {
namespace {

// A drag reports every step; only where it ends is written.
constexpr double kSettleSeconds = 0.4;

// The monitor of that name, else the first one: an unplugged monitor's bar comes back on
// the primary monitor, at the same offset, pulled inside.
const Monitor& MonitorNamed(const std::vector<Monitor>& monitors, const std::string& name) {
    for (const Monitor& monitor : monitors)
        if (monitor.name == name)
            return monitor;
    return monitors.front();
}

} // namespace

bool BarPlaceKeeper::Restore(int w, int h, int& x, int& y) {
    saved_ = ReadBarPlace();
    if (!saved_)
        return false;
    std::vector<Monitor> monitors = ListMonitors(fl_display);
    const Monitor& monitor = MonitorNamed(monitors, saved_->monitor);
    x = monitor.x + saved_->x;
    y = monitor.y + saved_->y;
    PullInside(monitor, x, y, w, h);
    return true;
}

void BarPlaceKeeper::Moved(TopWindow& bar) {
    moving_ = &bar;
    Fl::remove_timeout(SaveLater, this);
    Fl::add_timeout(kSettleSeconds, SaveLater, this);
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
