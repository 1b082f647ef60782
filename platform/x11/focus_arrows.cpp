/*
 * Turns an arrow key on a push button into a queued request to focus a neighbouring button. The
 * usable buttons of the parent window are collected afresh for each key, the target is picked
 * among them, and a Focus event naming it goes into the inbox. The focus itself is not moved here.
 */
#include "platform/x11/focus_arrows.h"

#include "platform/x11/inbox.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <algorithm>
#include <climits>
#include <vector>

namespace tolvex::x11 {
namespace {

// The buttons that can take the focus, in the window's order, which is the template's.
std::vector<PushButton*> Buttons(const PushButton& from) {
    std::vector<PushButton*> buttons;
    const Fl_Group* window = from.parent();
    for (int i = 0; window && i < window->children(); ++i) {
        auto* button = dynamic_cast<PushButton*>(window->child(i));
        // Buttons that are hidden or disabled, or that sit in a hidden or disabled parent, are
        // left out, so an arrow steps over them.
        if (button && button->visible_r() && button->active_r())
            buttons.push_back(button);
    }
    return buttons;
}

// Width of the columns two widgets share, zero or less when they share none. Buttons spanning x 10
// to 60 and 40 to 100 share 60 - 40 = 20.
int Overlap(const Fl_Widget& a, const Fl_Widget& b) {
    return std::min(a.x() + a.w(), b.x() + b.w()) - std::max(a.x(), b.x());
}

// The nearest row above (or below) that has a button under this one's columns; in that
// row, the button that shares the most of them.
PushButton* Vertical(const PushButton& from, const std::vector<PushButton*>& buttons, bool up) {
    PushButton* best = nullptr;
    int bestDistance = INT_MAX, bestOverlap = 0;
    for (PushButton* button : buttons) {
        // Positive only in the wanted direction, so the test below drops this row and those on the
        // other side.
        int distance = up ? from.y() - button->y() : button->y() - from.y();
        int overlap = Overlap(from, *button);
        if (button == &from || distance <= 0 || overlap <= 0)
            continue;
        if (distance < bestDistance || (distance == bestDistance && overlap > bestOverlap)) {
            best = button;
            bestDistance = distance;
            bestOverlap = overlap;
        }
    }
    return best;
}

PushButton* Target(PushButton& from, int key) {
    std::vector<PushButton*> buttons = Buttons(from);
    auto at = std::find(buttons.begin(), buttons.end(), &from);
    if (at == buttons.end())
        return nullptr;
    size_t index = size_t(at - buttons.begin()), count = buttons.size();
    switch (key) {
    case FL_Right: return buttons[(index + 1) % count];
    // Adding count first keeps the unsigned index from going below zero: with 3 buttons, index 0
    // leads to 2, the last.
    case FL_Left: return buttons[(index + count - 1) % count];
    case FL_Up: return Vertical(from, buttons, true);
    case FL_Down: return Vertical(from, buttons, false);
    default: return nullptr;
    }
}

} // namespace

bool MoveFocusByArrow(PushButton& from, int key) {
    if (key != FL_Right && key != FL_Left && key != FL_Up && key != FL_Down)
        return false;
    // With no other button to reach, nothing is pushed, but the key still counts as handled.
    if (PushButton* to = Target(from, key); to && to != &from) {
        InputEvent event;
        event.kind = InputEvent::Kind::Focus;
        event.window = to->Who().dialog;
        event.control = to->Who().id;
        TheInbox().Push(std::move(event));
    }
    return true;
}

} // namespace tolvex::x11
