// Keeps the bar where the user left it: the saved place when the bar is placed, each new
// place saved shortly after the user stops moving it, and the bar back on its monitor when
// the monitors change. A place the bar was only put at (its monitor missing, pulled inside
// the work area) is never saved: the user's place stays until the user moves the bar.
#pragma once

#include "platform/kernel/desktop_settings.h"

#include <optional>
#include <utility>

namespace tolvex::x11 {

class TopWindow;

class BarPlaceKeeper {
  public:
    // Where a w by h bar goes: the saved place, on the primary monitor when its own is
    // missing, inside the work area; on a first start the template's place (x, y) inside
    // the work area.
    void Place(int w, int h, int& x, int& y);
    // The bar has been shown where it was placed.
    void Shown(TopWindow& bar);
    // The bar has moved (the user, or the window manager placing it).
    void Moved(TopWindow& bar);
    // The monitors have changed: the bar goes where its saved place now is.
    void MonitorsChanged(TopWindow& bar);
    // The bar is about to go: a move not yet saved is saved now.
    void Closing(TopWindow& bar);

  private:
    static void SaveLater(void* keeper);
    static int OnEvent(void* event, void* keeper);
    void Managed(TopWindow& bar);
    void Save(const TopWindow& bar);
    TopWindow* moving_ = nullptr;
    std::optional<BarPlace> saved_;
    bool read_ = false;
    std::optional<std::pair<int, int>> putAt_; // where we put the bar ourselves
    TopWindow* shown_ = nullptr;
    bool settled_ = true; // the window manager has taken the bar shown last
    bool watching_ = false;
};

} // namespace tolvex::x11
