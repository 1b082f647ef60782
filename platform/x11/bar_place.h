// Keeps the bar where the user left it: the saved place when the bar is first placed,
// and each new place saved shortly after the bar stops moving.
#pragma once

#include "platform/kernel/desktop_settings.h"

#include <optional>

namespace tolvex::x11 {

class TopWindow;

class BarPlaceKeeper {
  public:
    // Where a w by h bar goes; false on a first start, when no place was saved.
    bool Restore(int w, int h, int& x, int& y);
    // The bar has moved (the user, or the window manager placing it).
    void Moved(TopWindow& bar);
    // The bar is about to go: a move not yet saved is saved now.
    void Closing(TopWindow& bar);

  private:
    static void SaveLater(void* keeper);
    void Save(const TopWindow& bar);
    TopWindow* moving_ = nullptr;
    std::optional<BarPlace> saved_;
};

} // namespace tolvex::x11
