// What a desktop display shows of a push button beyond its label, and what it offers
// besides a click: an icon, a tooltip, a menu on the right click and a place to drop files.
// The program that knows what the button starts (the host, for the bar) tells it; the
// display only draws it and hands the user's choices back through the message loop.
#pragma once

#include "platform/win16.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

struct MenuLine {
    std::string text;
    bool enabled = true;
};

struct ButtonExtras {
    std::string icon;           // an icon theme's name or an image file's path; empty: none
    std::string tooltip;        // empty: none
    std::vector<MenuLine> menu; // empty: a right click does nothing
    bool takesDrops = false;    // files or a desktop entry may be dropped on it
};

class ButtonExtrasSource {
  public:
    virtual ~ButtonExtrasSource() = default;
    // Nothing for a control that is shown as the window table has it and nothing more.
    virtual std::optional<ButtonExtras> ExtrasOf(HWND dialog, WORD id) = 0;
    // Called from the message loop, as a click is, so they may do anything a click may.
    virtual void MenuChosen(HWND dialog, WORD id, size_t line) = 0;
    // paths: the local files dropped, in the order given.
    virtual void Dropped(HWND dialog, WORD id, const std::vector<std::string>& paths) = 0;
};

// The source is the caller's and must outlive its use; null: no extras.
void SetButtonExtrasSource(ButtonExtrasSource* source);
ButtonExtrasSource* CurrentButtonExtrasSource();
// For a display: the extras of a control, nothing when no source knows it.
std::optional<ButtonExtras> ButtonExtrasOf(HWND dialog, WORD id);

} // namespace tolvex
