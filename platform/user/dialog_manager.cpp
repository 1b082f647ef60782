// The dialog manager: what a click, a scroll, typing, a selection, Close, Enter, Escape and
// Tab do in a dialog, as a Windows 3.x user knows it.
#include "platform/user/button_extras.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

namespace tolvex {
namespace {

// Input reaches only enabled controls of enabled windows (a modal dialog disables its owner).
Window* AcceptingControl(HWND dialog, WORD id) {
    // Id 0 stands for the dialog itself. Callers that need a control must therefore still test
    // topLevel on what they get back.
    Window* window = FindWindow(dialog);
    if (!window || !window->topLevel || !window->enabled || window->ended)
        return nullptr;
    if (id == 0)
        return window;
    Window* control = FindControl(dialog, id);
    return control && control->enabled ? control : nullptr;
}

// Packs WM_COMMAND the 16-bit way: the id in wParam, the control's handle in the low word of
// lParam and the notification in the high word.
void Command(HWND dialog, WORD id, HWND control, WORD notification) {
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(control, notification));
}

// A dialog gives the focus back to the control that had it last, or takes it itself if that
// control is gone. A control that cannot take the focus leaves it where it is.
void FocusControl(const Window& target) {
    if (!target.topLevel) {
        if (TakesFocus(target))
            SetFocus(target.handle);
        return;
    }
    HWND remembered = target.lastFocus;
    SetFocus(FindWindow(remembered) ? remembered : target.handle);
}

// Only the automatic types change here; other buttons keep their mark until the program sets it.
void ToggleAutoButton(HWND handle) {
    Window* button = FindWindow(handle);
    if (ButtonType(*button) == BS_AUTOCHECKBOX) {
        CheckDlgButton(button->parent, button->id, button->checked ? 0 : 1);
        return;
    }
    if (ButtonType(*button) != BS_AUTORADIOBUTTON)
        return;
    // The group runs from the control with WS_GROUP at or before it to the next one.
    Window* dialog = FindWindow(button->parent);
    const auto& children = dialog->children;
    size_t at = 0;
    while (children[at] != handle)
        ++at;
    // With WS_GROUP on children 0 and 3 and the click on child 4, the walk back stops at 3, and
    // the loop below runs from 3 up to the next WS_GROUP or the end.
    size_t first = at;
    while (first > 0 && !(FindWindow(children[first])->style & WS_GROUP))
        --first;
    for (size_t i = first; i < children.size(); ++i) {
        Window* other = FindWindow(children[i]);
        // The first control may carry WS_GROUP itself, so only a later one ends the group.
        if (i > first && (other->style & WS_GROUP))
            break;
        if (other->cls == CC_BUTTON && ButtonType(*other) == BS_AUTORADIOBUTTON)
            CheckDlgButton(dialog->handle, other->id, children[i] == handle ? 1 : 0);
    }
}

InputEvent Input(InputEvent::Kind kind, HWND window, WORD control) {
    InputEvent input;
    input.kind = kind;
    input.window = window;
    input.control = control;
    return input;
}

// The order is focus, mark, then WM_COMMAND, so a handler of BN_CLICKED already reads the new
// check state.
void Click(const InputEvent& input) {
    Window* target = AcceptingControl(input.window, input.control);
    if (!target)
        return;
    HWND handle = target->handle;
    FocusControl(*target);
    // Looks the control up again by handle, since the old pointer must not be relied on after the
    // focus change.
    target = FindWindow(handle);
    if (!target || target->topLevel || target->cls != CC_BUTTON)
        return;
    if (ButtonType(*target) == BS_GROUPBOX)
        return;
    ToggleAutoButton(handle);
    Command(input.window, input.control, handle, BN_CLICKED);
}

void Scroll(const InputEvent& input) {
    Window* bar = AcceptingControl(input.window, input.control);
    if (!bar || bar->topLevel || bar->cls != CC_SCROLLBAR)
        return;
    HWND handle = bar->handle;
    // The scroll bar's own handle travels in the high word of lParam, which lets the dialog tell
    // several bars apart. The position in the low word is 0.
    SendMessage(input.window, WM_VSCROLL, static_cast<WPARAM>(input.scrollCode),
                MAKELONG(0, handle));
    // The handler of the first message may have destroyed the bar; then no SB_ENDSCROLL follows.
    if (IsWindow(handle))
        SendMessage(input.window, WM_VSCROLL, SB_ENDSCROLL, MAKELONG(0, handle));
}

void Type(const InputEvent& input) {
    Window* edit = AcceptingControl(input.window, input.control);
    if (!edit || edit->topLevel || edit->cls != CC_EDIT)
        return;
    HWND handle = edit->handle;
    SetFocus(handle);
    // The input carries the whole new text, which replaces the old one instead of being added to
    // it.
    SetWindowText(handle, input.text.c_str());
}

// The indices are the complete new selection, not a change to it: the old marks are cleared first,
// and an empty list leaves nothing selected.
void Select(const InputEvent& input) {
    Window* box = AcceptingControl(input.window, input.control);
    if (!box || box->topLevel || box->cls != CC_LISTBOX)
        return;
    HWND handle = box->handle;
    SetFocus(handle);
    box = FindWindow(handle);
    if (!box)
        return;
    for (ListItem& item : box->items)
        item.selected = false;
    for (int index : input.indices) {
        if (index >= 0 && index < static_cast<int>(box->items.size()))
            box->items[index].selected = true;
        // Without LBS_MULTIPLESEL only the first index counts: {3, 5} in a box of eight items
        // selects item 3 alone.
        if (!(box->style & LBS_MULTIPLESEL))
            break;
    }
    NotifyChanged(handle);
    // The dialog hears of the selection only if the box asked for it with LBS_NOTIFY.
    if (box->style & LBS_NOTIFY)
        Command(input.window, input.control, handle, LBN_SELCHANGE);
}

void Close(const InputEvent& input) {
    // Only asks the dialog to close. If its procedure leaves WM_CLOSE to DefaultDialogMessage,
    // that turns it into an IDCANCEL command.
    if (AcceptingControl(input.window, 0))
        SendMessage(input.window, WM_CLOSE, 0, 0);
}

// A button's own menu and drops go to whoever gave it them, only while it takes input.
void Extra(const InputEvent& input) {
    ButtonExtrasSource* source = CurrentButtonExtrasSource();
    if (!source || !AcceptingControl(input.window, input.control))
        return;
    // DeliverInput sends only Menu and Drop here, so what is not a menu choice is a drop.
    if (input.kind == InputEvent::Kind::Menu)
        source->MenuChosen(input.window, input.control, input.choice);
    else
        source->Dropped(input.window, input.control, input.paths);
}

void Focus(const InputEvent& input) {
    if (Window* target = AcceptingControl(input.window, input.control))
        FocusControl(*target);
}

// Tab stops in template order: visible, enabled controls that can take the focus.
std::vector<HWND> TabStops(const Window& dialog) {
    std::vector<HWND> stops;
    for (HWND child : dialog.children) {
        Window* control = FindWindow(child);
        if ((control->style & WS_TABSTOP) && control->visible && control->enabled &&
            TakesFocus(*control))
            stops.push_back(child);
    }
    return stops;
}

void MoveAmongTabStops(const Window& dialog, HWND focus, bool backwards) {
    std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty())
        return;
    int count = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (stops[i] == focus)
            at = i;
    // Going back adds count - 1 to keep the sum from turning negative: among 4 stops, 0 goes to (0
    // + 3) % 4 = 3. Going on from 3 gives 0. If the focus is on no stop, Tab starts at the first
    // and Shift+Tab at the last.
    int next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    SetFocus(stops[next]);
}

// Goes by the style alone and may return a disabled button; ChooseButton then refuses it.
HWND DefaultPushButton(const Window& dialog) {
    for (HWND child : dialog.children) {
        Window* control = FindWindow(child);
        if (control->cls == CC_BUTTON && ButtonType(*control) == BS_DEFPUSHBUTTON)
            return child;
    }
    return 0;
}

// A disabled button swallows the key. A missing one still sends its command, with fallbackId and a
// zero handle, so Escape works in a dialog that has no Cancel button.
void ChooseButton(HWND dialog, HWND button, WORD fallbackId) {
    Window* control = FindWindow(button);
    if (control && !control->enabled)
        return;
    WORD id = control ? control->id : fallbackId;
    Command(dialog, id, button, BN_CLICKED);
}

void NavigationKey(const Window& dialog, HWND focus, WORD virtualKey) {
    HWND handle = dialog.handle;
    if (virtualKey == VK_TAB) {
        // GetKeyState sets the top bit while a key is down, which makes the value negative.
        MoveAmongTabStops(dialog, focus, GetKeyState(VK_SHIFT) < 0);
    } else if (virtualKey == VK_ESCAPE) {
        ChooseButton(handle, GetDlgItem(handle, IDCANCEL), IDCANCEL);
    } else {
        Window* focused = FindWindow(focus);
        // Enter prefers the push button that has the focus, then the default push button, then the
        // control IDOK.
        HWND button = focused && IsPushButton(*focused) ? focus : DefaultPushButton(dialog);
        ChooseButton(handle, button ? button : GetDlgItem(handle, IDOK), IDOK);
    }
}

} // namespace

// Returns true when the dialog has used up the key. That includes the release of Enter, Escape and
// Tab, which act on the press, and the press of Space, which acts on the release.
bool DialogKey(WORD virtualKey, bool down) {
    bool navigation = virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_TAB;
    HWND focus = GetFocus();
    Window* focused = FindWindow(focus);
    bool onButton = focused && !focused->topLevel && focused->cls == CC_BUTTON &&
                    ButtonType(*focused) != BS_GROUPBOX;
    // Space is taken only on a button, so that it can still be typed into an edit control.
    if (!navigation && !(virtualKey == VK_SPACE && onButton))
        return false;
    HWND handle = DialogOf(focus);
    Window* dialog = FindWindow(handle);
    if (!dialog || !dialog->enabled || dialog->ended)
        return false;
    if (virtualKey == VK_SPACE) {
        // A button is pressed by Space and chosen when Space is released.
        if (!down)
            Click(Input(InputEvent::Kind::Click, handle, focused->id));
    } else if (down) {
        NavigationKey(*dialog, focus, virtualKey);
    }
    return true;
}

void DeliverInput(const InputEvent& input) {
    using Kind = InputEvent::Kind;
    switch (input.kind) {
    case Kind::Click: Click(input); break;
    case Kind::Scroll: Scroll(input); break;
    case Kind::Type: Type(input); break;
    case Kind::Focus: Focus(input); break;
    case Kind::Select: Select(input); break;
    case Kind::Key: DeliverKeystroke(input.virtualKey, input.down, input.hookOnly); break;
    case Kind::Close: Close(input); break;
    case Kind::Menu:
    case Kind::Drop: Extra(input); break;
    // These kinds carry nothing for a dialog to act on.
    case Kind::End:
    case Kind::Wait:
    case Kind::Ready: break;
    }
}

} // namespace tolvex
