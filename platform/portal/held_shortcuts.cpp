#include "platform/portal/held_shortcuts.h"

namespace tolvex::portal {
namespace {

// Longer than the pause before a held key repeats (600 ms on KDE, 500 ms on GNOME).
constexpr auto kRepeatPause = std::chrono::milliseconds(1000);

} // namespace

bool HeldShortcuts::Activated(const std::string& id, Clock::time_point now) {
    auto held = held_.find(id);
    bool starts = held == held_.end() || (!releasesSeen_ && now - held->second > kRepeatPause);
    held_[id] = now;
    return starts;
}

void HeldShortcuts::Deactivated(const std::string& id) {
    releasesSeen_ = true;
    held_.erase(id);
}

void HeldShortcuts::Clear() {
    held_.clear();
}

} // namespace tolvex::portal
