// Tells when the server's monitors change (RandR): one plugged in or out, or laid out anew.
#pragma once

#include <X11/Xlib.h>

#include <functional>

namespace tolvex::x11 {

class MonitorChanges {
  public:
    // False when the server has no RandR; nothing is told then.
    bool Start(::Display* display);
    std::function<void()> changed;

  private:
    static int OnEvent(void* event, void* self);
    int eventBase_ = -1;
    Window root_ = None;
};

} // namespace tolvex::x11
