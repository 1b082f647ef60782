// Input gathered from FLTK callbacks and X events, waiting for the platform to ask.
#pragma once

#include "platform/user/display.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace tolvex::x11 {

class Inbox {
  public:
    void Push(InputEvent event);
    bool Empty() const { return events_.empty(); }
    InputEvent Pop();
    void Clear();
    // Input from this control still waiting: its widget already shows a newer state
    // than the window table, so the table's state must not be copied back yet.
    bool HasPendingFrom(HWND dialog, WORD id) const;
    // While the display itself changes widgets, they report nothing.
    bool quiet = false;

  private:
    static uint32_t Key(HWND dialog, WORD id) { return uint32_t(dialog) << 16 | id; }
    std::deque<InputEvent> events_;
    std::unordered_map<uint32_t, int> pending_;
};

Inbox& TheInbox();

} // namespace tolvex::x11
