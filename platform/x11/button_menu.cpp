/*
 * Builds a popup menu from a button's lines, blocks until it closes, and queues the chosen line's
 * index as an input event. The watcher hears of the opening before the popup and of the closing
 * whether or not a line was chosen.
 */
#include "platform/x11/button_menu.h"

#include "platform/x11/inbox.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include <string>

namespace tolvex::x11 {
namespace {

MenuWatcher& Watcher() {
    static MenuWatcher watcher;
    return watcher;
}

void Tell(const Identity& who, const std::vector<MenuLine>* lines) {
    if (Watcher())
        Watcher()(who, lines);
}

} // namespace

void WatchButtonMenus(MenuWatcher watcher) {
    Watcher() = std::move(watcher);
}

void OpenButtonMenu(PushButton& button) {
    const std::vector<MenuLine> lines = button.Extras().menu;
    const Identity who = button.Who();
    std::vector<std::string> texts; // FLTK reads '@' as a symbol's start
    for (const MenuLine& line : lines)
        texts.push_back(LiteralLabel(line.text));
    // The extra zeroed item has a null text, which is where FLTK stops reading: two lines make
    // three items. The texts are complete by now, since growing their vector could move strings
    // the items point into.
    std::vector<Fl_Menu_Item> items(lines.size() + 1, Fl_Menu_Item{});
    for (size_t i = 0; i < lines.size(); ++i) {
        items[i].text = texts[i].c_str();
        items[i].flags = lines[i].enabled ? 0 : FL_MENU_INACTIVE;
        items[i].labelfont_ = button.labelfont();
        items[i].labelsize_ = button.labelsize();
    }
    Tell(who, &lines);
    // The button may be gone when the menu closes: only what was copied is used after it.
    const Fl_Menu_Item* chosen = items[0].popup(Fl::event_x(), Fl::event_y());
    Tell(who, nullptr);
    if (!chosen)
        return;
    InputEvent event;
    event.kind = InputEvent::Kind::Menu;
    event.window = who.dialog;
    event.control = who.id;
    event.choice = size_t(chosen - items.data());
    TheInbox().Push(std::move(event));
}

} // namespace tolvex::x11
