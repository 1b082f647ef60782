// Whether our windows are mapped with nothing covering them, from the map and visibility
// events the server sends for them (ShowWithHints asks for the visibility events).
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <unordered_map>

namespace tolvex::x11 {

class Coverage {
  public:
    void Start();
    bool Uncovered(Window window) const;
    std::function<void()> changed; // after any window's state changed

  private:
    static int OnEvent(void* event, void* self);
    struct State {
        bool mapped = false;
        bool uncovered = false;
    };
    std::unordered_map<Window, State> states_;
};

} // namespace tolvex::x11
