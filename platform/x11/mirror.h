// FLTK windows and widgets that mirror the platform's window table.
#pragma once

#include "platform/user/display.h"
#include "platform/x11/bar_place.h"
#include "platform/x11/widgets.h"
#include "platform/x11/window_manager.h"

#include <FL/Enumerations.H>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolvex::x11 {

// A dialog font and the base units that turn dialog units into pixels.
struct DialogFont {
    Fl_Font face = FL_HELVETICA;
    int size = 12;
    int averageWidth = 6; // pixels for 4 horizontal dialog units
    int height = 13;      // pixels for 8 vertical dialog units
    int X(int units) const { return (units * averageWidth + 2) / 4; }
    int Y(int units) const { return (units * height + 4) / 8; }
};

DialogFont FontFor(const std::string& name, WORD points);

class Mirror {
  public:
    void Created(HWND handle);
    void Changed(HWND handle);
    void Destroyed(HWND handle);
    bool IsOpen(const std::string& templateName) const; // created and visible
    // Shows the windows made visible since input was last awaited. As on Windows, a
    // dialog appears once its initialisation is over, so not while a modal window that
    // opened during it (a notice) is still open.
    void ShowPending();
    // Texts that do not fit their controls, one line each; for the layout check.
    std::vector<std::string> ClippedTexts() const;
    // Asks again, for every push button of a changed window, what it shows beyond its
    // label (button_extras.h): before the windows are drawn and published.
    void RefreshExtras();
    // Puts the text of every changed window on its X window as the property
    // _TOLVEX_WINDOW, for automation tools that cannot see into FLTK widgets.
    void PublishChanged();
    bool publish = false;
    // The monitors have changed: the bar goes back to its place.
    void MonitorsChanged();
    // "always on top" for the bar and its dialogs, now and for those shown later.
    void SetBarAbove(bool above);
    // The window stays in the window table but is never shown (the host's window when the
    // bar stands alone).
    void KeepHidden(HWND handle) { hidden_.insert(handle); }
    // The X window of the open window of that template once shown, else None.
    Window ShownWindowOf(const std::string& templateName) const;

  private:
    static constexpr char kBarTemplate[] = "PANBAR";
    static constexpr char kMessageBoxTemplate[] = "MSGBOX";

    struct Control {
        HWND dialog = 0;
        WORD id = 0;
        ControlClass cls = CC_STATIC;
        DWORD style = 0;
        Fl_Widget* widget = nullptr;
        std::string iconPath; // the file of the icon shown, for publishing
    };
    struct Top {
        TopWindow* window = nullptr;
        DialogFont font;
        std::string templateName;
        HWND owner = 0;
        std::vector<HWND> controls;
        bool placed = false;
        bool visible = false; // as the window table has it
        // The platform made or changed it while visible: it is shown once. A window
        // manager that hides it later (KWin hides the utility windows of an application
        // without the focus) is left to show it again, not fought.
        bool showDue = false;
        bool modal = false;
        int order = 0;     // of creation
        bool held = false; // still initialising while a message box it raised is open
    };

    void CreateTop(const WindowView& view);
    void CreateControl(Top& top, const WindowView& view);
    void SyncTop(Top& top, const WindowView& view);
    void SyncControl(Top& top, Control& control, const WindowView& view);
    void Place(Top& top, const WindowView& view);
    void LayOutMessageBox(Top& top);
    void Show(Top& top);
    WindowRole RoleOf(const Top& top) const;
    WindowHints HintsFor(const Top& top) const;
    Window TransientTarget(const Top& top) const;
    bool KeptAbove(const Top& top) const;
    const Top* OpenBar() const;
    Window ShownXid(HWND handle) const; // None while not shown
    void ForgetTop(HWND handle);
    void ApplyExtras(Control& control);
    void MenuShown(const Identity& who, const std::vector<MenuLine>* lines);
    std::string ExtraLines(HWND child) const;

    std::unordered_map<HWND, Top> tops_;
    std::set<HWND> changed_; // top-level windows whose text has changed
    int created_ = 0;
    HWND fresh_ = 0; // the newest top-level window created since input was last awaited
    std::unordered_map<HWND, Control> controls_;
    BarPlaceKeeper barPlace_;
    Identity menuOf_;                 // the button whose menu is open, if any
    std::vector<MenuLine> menuLines_; // and what it shows
    bool menuWatched_ = false;
    bool barAbove_ = false;
    std::set<HWND> hidden_;
};

} // namespace tolvex::x11
