// Where windows are shown and input comes from. The platform tells a Display about
// windows and asks it for the next input when nothing else is left to deliver.
#pragma once

#include "platform/win16.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// What the user did, in the abstract; the platform turns it into Windows messages.
struct InputEvent {
    enum class Kind {
        Click,  // window, control (0 for the window itself)
        Scroll, // window, control, scrollCode
        Type,   // window, control, text: the edit's whole text becomes text
        Focus,  // window, control
        Select, // window, control, indices: exactly these items become selected
        Key,    // virtualKey, down
        Close,  // window: Close from its system menu
        Menu,   // window, control, choice: a line of the control's own menu (button_extras.h)
        Drop,   // window, control, paths: local files dropped on the control
        End,    // no more input will come
        Wait,   // a script has no complete line yet: wait on its Descriptor()
        Ready,  // a watched descriptor has input: the loop runs its callback
    };
    Kind kind = Kind::End;
    HWND window = 0;
    WORD control = 0;
    int scrollCode = 0;
    std::string text;
    std::vector<int> indices;
    WORD virtualKey = 0;
    bool down = false;
    size_t choice = 0;
    std::vector<std::string> paths;
    // A keystroke that the display's own widgets deliver themselves (a desktop
    // window that has the keyboard): the platform runs the hook chain and keeps the
    // key state, but does not hand the keystroke to the focused window.
    bool hookOnly = false;
};

inline InputEvent InputOfKind(InputEvent::Kind kind) {
    InputEvent input;
    input.kind = kind;
    return input;
}

// A window as the displays and the script see it.
struct WindowView {
    HWND handle = 0;
    HWND parent = 0;              // dialog of a control; 0 for a top-level window
    HWND owner = 0;               // owner of a top-level window
    std::string templateName;     // "PANBAR", "MSGBOX", "HOST"; empty for a control
    ControlClass cls = CC_STATIC; // for controls
    WORD id = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units; for a control, within its dialog
    std::string text;                   // title of a top-level window
    std::string fontName;
    WORD fontSize = 0;
    bool visible = false;
    bool enabled = true;
    bool focused = false;
    UINT checked = 0;
    bool modal = false;
    std::vector<std::pair<std::string, bool>> items; // list box: text, selected
    std::vector<HWND> children;                      // controls in template order
};

// Whether a button of this style shows a check mark: a check box or a radio button.
inline bool HasCheckMark(DWORD style) {
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_AUTORADIOBUTTON;
}

std::optional<WindowView> ViewWindow(HWND window);
std::vector<HWND> TopLevelWindows();                  // oldest first
HWND FindOpenWindow(const std::string& templateName); // newest of that name, or 0

class Display {
  public:
    virtual ~Display() = default;
    virtual void WindowCreated(HWND window) = 0;
    virtual void WindowChanged(HWND window) = 0; // text, check, items, focus, visibility...
    virtual void WindowDestroyed(HWND window) = 0;
    virtual void Beep(UINT type) = 0;
    // The window stays in the window table, where a script sees and drives it, but a
    // person's display never shows it (the host's window when the bar stands alone).
    virtual void KeepHidden(HWND) {}
    // The settings of our own section of the settings file may have changed.
    virtual void DesktopSettingsChanged() {}
    // Blocks until the user does something; Kind::End when no input will come.
    virtual InputEvent NextInput() = 0;
    // The connection to the display's server (X), for telling whose server it is; -1 for
    // a display without one.
    virtual int ServerConnection() const { return -1; }
};

// A source of scripted input (the automation script). It runs expect and dump lines
// itself and hands out the actions. Failures end the program with status 1 or 2.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual InputEvent Next() = 0; // Kind::End at the end of the script
    // What Next waits on when it returns Kind::Wait; -1 when it never does.
    virtual int Descriptor() const { return -1; }
};

// The headless display is built beside this layer and hands itself in when it loads, so
// that choosing a display needs nothing of the displays above.
using HeadlessMaker = std::unique_ptr<Display> (*)(std::unique_ptr<InputSource> script);
void RegisterHeadlessDisplay(HeadlessMaker maker);

// The next input of a script, serving the watched descriptors meanwhile: Kind::Ready
// when one of them has input first.
InputEvent NextScriptInput(InputSource& script);

// Installs the display named "headless" or "x11" (empty: from TOLVEX_DISPLAY, else x11
// when DISPLAY is set, else headless), fed by script when one is given.
// Returns false, with a message on standard error, when that display cannot start.
bool StartDisplay(const std::string& name, std::unique_ptr<InputSource> script);
Display* CurrentDisplay();
void SetDisplay(std::unique_ptr<Display> display);
// Has the display read the desktop settings ("always on top") again; for a reload.
void ReloadDesktopSettings();

} // namespace tolvex

// The X11 display lives in libtolvex-x11.so beside the platform, which StartDisplay
// opens for "x11" and asks for the display through this entry point. It returns null,
// with a message on standard error, when no X server can be reached.
extern "C" tolvex::Display* tolvex_create_x11_display(tolvex::InputSource* script /* owned */);
