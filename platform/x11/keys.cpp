#include "platform/x11/keys.h"

#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"
#include "platform/x11/inbox.h"
#include "platform/x11/xkb_layout.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <cstdlib>

namespace tolvex::x11 {

namespace {

struct QueuedKey {
    int type;
    int keycode;
    Time time;
    bool found;
};

Bool MatchQueuedKey(::Display*, XEvent* event, XPointer argument) {
    auto* wanted = reinterpret_cast<QueuedKey*>(argument);
    if (event->type == wanted->type && int(event->xkey.keycode) == wanted->keycode &&
        event->xkey.time == wanted->time)
        wanted->found = true;
    return False; // only look; the event stays queued for FLTK
}

} // namespace

bool KeySource::Start(::Display* display) {
    display_ = display;
    trace_ = std::getenv("TOLVEX_X11_TRACE_KEYS") != nullptr;
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        Warn("the X server has no XInput 2.2; cannot watch the keyboard");
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(display, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
        const unsigned changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
    }
    ReadLayout();
    XFlush(display);
    Fl::add_system_handler(OnSystemEvent, this);
    return true;
}

// One mapping for every key event, worked out again whenever the layout changes.
void KeySource::ReadStaleLayout() {
    if (layoutStale_)
        ReadLayout();
}

void KeySource::ReadLayout() {
    layoutStale_ = false;
    layout_ = ReadKeyboardLayout(display_);
    if (trace_)
        Warn("keyboard layout %s", LayoutGroupNames(display_).c_str());
}

bool KeySource::IsLayoutChange(const XEvent& event) const {
    if (event.type == MappingNotify)
        return event.xmapping.request == MappingKeyboard;
    if (xkbEventBase_ < 0 || event.type != xkbEventBase_)
        return false;
    const int kind = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
    return kind == XkbNewKeyboardNotify || kind == XkbMapNotify;
}

int KeySource::OnSystemEvent(void* event, void* self) {
    auto* source = static_cast<KeySource*>(self);
    auto* xevent = static_cast<XEvent*>(event);
    if (source->IsLayoutChange(*xevent)) {
        // While a compositor reports the hotkeys, XWayland takes a new keymap whenever
        // another keyboard types (a typing tool makes one each run): it is read when a key
        // needs it, not on the way of the compositor's events.
        if (SystemKeysFromCompositor())
            source->layoutStale_ = true;
        else
            source->ReadLayout();
        return 0; // FLTK follows the change too
    }
    if (xevent->type == GenericEvent && xevent->xcookie.extension == source->opcode_) {
        XGenericEventCookie cookie = xevent->xcookie;
        if (XGetEventData(source->display_, &cookie)) {
            bool key = cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease;
            // While we hold the grab the server sends us the keystrokes themselves instead.
            if (key && !source->grabbed_) {
                auto* raw = static_cast<XIRawEvent*>(cookie.data);
                source->OnKey(raw->detail, cookie.evtype == XI_RawKeyPress, false, raw->time);
            }
            XFreeEventData(source->display_, &cookie);
        }
        return 1;
    }
    if (xevent->type == KeyPress || xevent->type == KeyRelease) {
        int keycode = int(xevent->xkey.keycode);
        source->ReadStaleLayout();
        if (source->grabbed_) {
            source->OnKey(keycode, xevent->type == KeyPress, true, xevent->xkey.time);
            return 1;
        }
        // The platform handles the dialog keys of our windows.
        if (source->IsDialogKey(keycode))
            return 1;
    }
    return 0;
}

// While one of our menus holds the keyboard, its keys are its own (Enter picks a line).
bool KeySource::IsDialogKey(int keycode) const {
    if (Fl::grab())
        return false;
    switch (layout_.VirtualKey(keycode, false)) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: return true;
    default: return false;
    }
}

// Whether the server also sent us the keystroke itself, so that it goes to one of our
// windows. The server sends the raw event first; a round trip makes sure the other one
// has arrived if it comes at all.
bool KeySource::CoreEventQueued(int keycode, bool press, unsigned long time) {
    QueuedKey wanted{press ? KeyPress : KeyRelease, keycode, Time(time), false};
    XEvent unused;
    XCheckIfEvent(display_, &unused, MatchQueuedKey, reinterpret_cast<XPointer>(&wanted));
    if (wanted.found)
        return true;
    XSync(display_, False);
    XCheckIfEvent(display_, &unused, MatchQueuedKey, reinterpret_cast<XPointer>(&wanted));
    return wanted.found;
}

bool KeySource::NumLockOn() {
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
        return false;
    unsigned mask = XkbKeysymToModifiers(display_, XK_Num_Lock);
    return (state.locked_mods & mask) != 0;
}

void KeySource::OnKey(int keycode, bool press, bool ours, unsigned long time) {
    if (keycode < 0 || keycode > 255)
        return;
    ReadStaleLayout();
    // Raw events can repeat a release; one for a key that is not down changes nothing.
    if (!press && !down_[keycode])
        return;
    down_[keycode] = press;
    // A release keeps the code of its press, even when the layout changed in between (as
    // tools that lend a key a symbol for one keystroke do).
    if (press)
        pressedAs_[keycode] =
            layout_.VirtualKey(keycode, layout_.IsKeypadDigit(keycode) && NumLockOn());
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.virtualKey = pressedAs_[keycode];
    event.down = press;
    if (trace_)
        Warn("key %d %s: virtual key %d%s", keycode, press ? "down" : "up", event.virtualKey,
             ours ? ", grabbed" : "");
    if (event.virtualKey == 0)
        return;
    // X hands every keystroke to its client; the platform only acts on the dialog keys
    // that reach our own windows.
    event.hookOnly = !IsDialogKey(keycode) || !(ours || CoreEventQueued(keycode, press, time));
    if (event.hookOnly && !ours && SystemKeysFromCompositor())
        return;
    TheInbox().Push(std::move(event));
}

void KeySource::SetGrab(bool grabbed) {
    grabWanted_ = grabbed;
    if (grabbed && !grabbed_) {
        RetryGrab(this);
    } else if (!grabbed && grabbed_) {
        Fl::remove_timeout(RetryGrab, this);
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
        grabbed_ = false;
    } else if (!grabbed) {
        Fl::remove_timeout(RetryGrab, this);
    }
}

void KeySource::RetryGrab(void* self) {
    auto* source = static_cast<KeySource*>(self);
    if (!source->grabWanted_ || source->grabbed_)
        return;
    int result = XGrabKeyboard(source->display_, DefaultRootWindow(source->display_), False,
                               GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        source->grabbed_ = true;
    else
        Fl::add_timeout(0.05, RetryGrab, self); // another client holds the keyboard for now
}

} // namespace tolvex::x11
