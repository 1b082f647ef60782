// The window table: 16-bit handles, creation order, views for displays and the script.
#include "platform/user/window_table.h"

#include "platform/kernel/lifecycle.h"
#include "platform/user/window_watchers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <strings.h>

namespace tolvex {
namespace {

// Keeps the dialogs and controls in one map from handle to record, and answers lookups, style
// questions and the simple USER calls from it. Records refer to each other by handle, so a window
// that has gone is found missing rather than left as a stale pointer. Adding is in two steps:
// AddWindow files the record, and NotifyCreated then tells the display and the watchers.
// RemoveWindow does both halves itself. Displays get copies of the records as views.
constexpr HWND kFirstHandle = 0x0020;

struct WindowTable {
    // Each record has its own allocation, so its address holds while other windows come and go,
    // until it is itself erased.
    std::map<HWND, std::unique_ptr<Window>> windows;
    HWND lastHandle = kFirstHandle - 1;
    // Gives the creation order, which handles cannot once they have wrapped round.
    uint64_t lastSerial = 0;

    // The search goes on from the last handle given, so a freed handle is not reused until the
    // numbers wrap from 0xFFFF to 0x0020. Handles below 0x0020 are never given, which leaves 0 to
    // mean no window. The tries cover the whole range before it gives up.
    HWND FreeHandle() {
        for (uint32_t tries = 0; tries < 0x10000; ++tries) {
            lastHandle = lastHandle == 0xFFFF ? kFirstHandle : lastHandle + 1;
            if (!windows.count(lastHandle))
                return lastHandle;
        }
        return 0;
    }
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

WindowView MakeView(const Window& w) {
    WindowView view;
    view.handle = w.handle;
    view.parent = w.parent;
    view.owner = w.owner;
    view.templateName = w.templateName;
    view.cls = w.cls;
    view.id = w.id;
    view.style = w.style;
    view.x = w.x;
    view.y = w.y;
    view.cx = w.cx;
    view.cy = w.cy;
    view.text = w.text;
    view.fontName = w.fontName;
    view.fontSize = w.fontSize;
    view.visible = w.visible;
    view.enabled = w.enabled;
    // The focus is not kept in the record, so it is asked for when the view is made.
    view.focused = GetFocus() == w.handle;
    view.checked = w.checked;
    view.modal = w.modal;
    for (const ListItem& item : w.items)
        view.items.emplace_back(item.text, item.selected);
    view.children = w.children;
    return view;
}

} // namespace

Window* FindWindow(HWND handle) {
    auto& windows = Table().windows;
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : found->second.get();
}

Window* FindControl(HWND dialog, int id) {
    Window* parent = FindWindow(dialog);
    if (!parent)
        return nullptr;
    for (HWND child : parent->children) {
        Window* control = FindWindow(child);
        // The id is cut to 16 bits, so -1 finds a control with id 0xFFFF. Where ids repeat, the
        // control added first wins.
        if (control && control->id == static_cast<WORD>(id))
            return control;
    }
    return nullptr;
}

HWND AddWindow(Window window) {
    WindowTable& table = Table();
    HWND handle = table.FreeHandle();
    if (!handle)
        return 0;
    window.handle = handle;
    window.serial = ++table.lastSerial;
    // A top-level window joins no children list, whatever its parent field holds: 0 is never a
    // key, so the lookup below finds nothing.
    HWND parent = window.topLevel ? 0 : window.parent;
    table.windows[handle] = std::make_unique<Window>(std::move(window));
    if (Window* dialog = FindWindow(parent))
        dialog->children.push_back(handle);
    return handle;
}

void RemoveWindow(HWND handle) {
    Window* window = FindWindow(handle);
    if (!window)
        return;
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        Table().windows.erase(child);
    // What is needed later is copied out first, since the erase below frees the record.
    HWND parent = window->topLevel ? 0 : window->parent;
    bool topLevel = window->topLevel;
    std::string templateName = window->templateName;
    Table().windows.erase(handle);
    if (Window* dialog = FindWindow(parent)) {
        auto& list = dialog->children;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
        // Otherwise the dialog would remember a control that is gone, or a later window given the
        // same handle.
        if (dialog->lastFocus == handle)
            dialog->lastFocus = 0;
        NotifyChanged(parent);
    }
    // The display hears of a destroyed window for top-level ones; the loss of a control reaches it
    // as a change to its dialog.
    if (topLevel && CurrentDisplay())
        CurrentDisplay()->WindowDestroyed(handle);
    if (topLevel)
        TellTopLevelWatchers(templateName, false);
}

// Returns handles rather than records, in handle order, so a caller can look each one up again
// after destroying another.
std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (auto& [handle, window] : Table().windows)
        if (window->topLevel && window->owner == owner)
            owned.push_back(handle);
    return owned;
}

HWND DialogOf(HWND handle) {
    Window* window = FindWindow(handle);
    if (!window)
        return 0;
    return window->topLevel ? handle : window->parent;
}

WORD ButtonType(const Window& window) {
    return static_cast<WORD>(window.style & BS_TYPEMASK);
}

// Other kinds of button share the class CC_BUTTON, so the type bits of the style decide.
bool IsPushButton(const Window& window) {
    if (window.topLevel || window.cls != CC_BUTTON)
        return false;
    WORD type = ButtonType(window);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Judges by kind alone: whether the window is enabled or visible is not looked at.
bool TakesFocus(const Window& window) {
    if (window.topLevel)
        return true;
    switch (window.cls) {
    case CC_EDIT:
    case CC_LISTBOX: return true;
    case CC_BUTTON: return ButtonType(window) != BS_GROUPBOX;
    default: return false;
    }
}

void NotifyCreated(HWND handle) {
    if (Display* display = CurrentDisplay())
        display->WindowCreated(handle);
    // Watchers are told of top-level windows only, while the display is told of controls too.
    if (Window* window = FindWindow(handle); window && window->topLevel)
        TellTopLevelWatchers(window->templateName, true);
}

void NotifyChanged(HWND handle) {
    if (!handle)
        return;
    if (Display* display = CurrentDisplay())
        display->WindowChanged(handle);
}

std::optional<WindowView> ViewWindow(HWND handle) {
    Window* window = FindWindow(handle);
    if (!window)
        return std::nullopt;
    return MakeView(*window);
}

std::vector<HWND> TopLevelWindows() {
    std::vector<const Window*> top;
    for (auto& [handle, window] : Table().windows)
        if (window->topLevel)
            top.push_back(window.get());
    // The map runs in handle order, where a new window at 0x0020 after a wrap would come before
    // older ones.
    std::sort(top.begin(), top.end(),
              [](const Window* a, const Window* b) { return a->serial < b->serial; });
    std::vector<HWND> handles;
    for (const Window* window : top)
        handles.push_back(window->handle);
    return handles;
}

// An ended dialog can still be in the table and is passed over. Of several with the same name,
// compared without regard to case, the highest serial wins: 9 over 4.
HWND FindOpenWindow(const std::string& templateName) {
    const Window* newest = nullptr;
    for (auto& [handle, window] : Table().windows) {
        if (!window->topLevel || window->ended)
            continue;
        if (strcasecmp(window->templateName.c_str(), templateName.c_str()) != 0)
            continue;
        if (!newest || window->serial > newest->serial)
            newest = window.get();
    }
    return newest ? newest->handle : 0;
}

// Tells neither display nor watchers. Handles start again at 0x0020, while serials run on.
void ForgetAllWindows() {
    Table().windows.clear();
    Table().lastHandle = kFirstHandle - 1;
}

} // namespace tolvex

using namespace tolvex;

BOOL IsWindow(HWND handle) {
    return FindWindow(handle) != nullptr;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = FindWindow(handle);
    return window && window->enabled;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = FindWindow(handle);
    if (!window)
        return FALSE;
    // The result is the earlier state, not success: TRUE if the window was disabled before. An
    // unknown handle gives FALSE, as an enabled window does.
    BOOL wasDisabled = !window->enabled;
    window->enabled = enable != FALSE;
    NotifyChanged(handle);
    return wasDisabled;
}

BOOL ShowWindow(HWND handle, int show) {
    Window* window = FindWindow(handle);
    if (!window)
        return FALSE;
    BOOL wasVisible = window->visible;
    // Every show value except SW_HIDE counts as visible.
    window->visible = show != SW_HIDE;
    NotifyChanged(handle);
    return wasVisible;
}

HWND GetParent(HWND handle) {
    Window* window = FindWindow(handle);
    if (!window)
        return 0;
    // For a top-level window this is the owner, which may be 0.
    return window->topLevel ? window->owner : window->parent;
}
