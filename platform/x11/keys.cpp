#include "platform/x11/keys.h"

#include "platform/x11/inbox.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

namespace tolvex::x11 {

namespace {

struct KeyEntry {
    KeySym keysym;
    uint16_t virtualKey;
};

constexpr KeyEntry kKeys[] = {
    {XK_BackSpace, 0x08},    {XK_Tab, 0x09},        {XK_ISO_Left_Tab, 0x09}, {XK_Clear, 0x0C},
    {XK_Return, 0x0D},       {XK_KP_Enter, 0x0D},   {XK_Shift_L, 0x10},      {XK_Shift_R, 0x10},
    {XK_Control_L, 0x11},    {XK_Control_R, 0x11},  {XK_Alt_L, 0x12},        {XK_Alt_R, 0x12},
    {XK_Meta_L, 0x12},       {XK_Meta_R, 0x12},     {XK_Pause, 0x13},        {XK_Break, 0x03},
    {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},     {XK_space, 0x20},        {XK_Prior, 0x21},
    {XK_Next, 0x22},         {XK_End, 0x23},        {XK_Home, 0x24},         {XK_Left, 0x25},
    {XK_Up, 0x26},           {XK_Right, 0x27},      {XK_Down, 0x28},         {XK_Select, 0x29},
    {XK_Execute, 0x2B},      {XK_Print, 0x2C},      {XK_Insert, 0x2D},       {XK_Delete, 0x2E},
    {XK_Help, 0x2F},         {XK_Super_L, 0x5B},    {XK_Super_R, 0x5C},      {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A},  {XK_KP_Add, 0x6B},     {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},   {XK_KP_Divide, 0x6F},  {XK_KP_Home, 0x24},      {XK_KP_End, 0x23},
    {XK_KP_Prior, 0x21},     {XK_KP_Next, 0x22},    {XK_KP_Left, 0x25},      {XK_KP_Up, 0x26},
    {XK_KP_Right, 0x27},     {XK_KP_Down, 0x28},    {XK_KP_Insert, 0x2D},    {XK_KP_Delete, 0x2E},
    {XK_KP_Begin, 0x0C},     {XK_Num_Lock, 0x90},   {XK_Scroll_Lock, 0x91},  {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},        {XK_comma, 0xBC},      {XK_minus, 0xBD},        {XK_period, 0xBE},
    {XK_slash, 0xBF},        {XK_grave, 0xC0},      {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_less, 0xE2},
};

uint16_t PlainVirtualKey(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return uint16_t('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return uint16_t('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return uint16_t('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F16)
        return uint16_t(0x70 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return uint16_t(0x60 + (keysym - XK_KP_0));
    for (const KeyEntry& key : kKeys)
        if (key.keysym == keysym)
            return key.virtualKey;
    return 0;
}

bool IsKeypadDigit(KeySym keysym) {
    return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal;
}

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

uint16_t VirtualKeyOf(KeySym keysym, KeySym numLockKeysym, bool numLockOn) {
    if (numLockOn && IsKeypadDigit(numLockKeysym))
        return PlainVirtualKey(numLockKeysym);
    return PlainVirtualKey(keysym);
}

bool KeySource::Start(::Display* display) {
    display_ = display;
    trace_ = std::getenv("TOLVEX_X11_TRACE_KEYS") != nullptr;
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "tolvex: the X server has no XInput 2.2; cannot watch the keyboard\n");
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    Fl::add_system_handler(OnSystemEvent, this);
    return true;
}

int KeySource::OnSystemEvent(void* event, void* self) {
    auto* source = static_cast<KeySource*>(self);
    auto* xevent = static_cast<XEvent*>(event);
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

bool KeySource::IsDialogKey(int keycode) const {
    switch (XkbKeycodeToKeysym(display_, ::KeyCode(keycode), 0, 0)) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_Return:
    case XK_KP_Enter:
    case XK_Escape: return true;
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
    // Raw events can repeat a release; one for a key that is not down changes nothing.
    if (!press && !down_[keycode])
        return;
    down_[keycode] = press;
    KeySym plain = XkbKeycodeToKeysym(display_, ::KeyCode(keycode), 0, 0);
    KeySym shifted = XkbKeycodeToKeysym(display_, ::KeyCode(keycode), 0, 1);
    bool numLock = IsKeypadDigit(shifted) && NumLockOn();
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.virtualKey = VirtualKeyOf(plain, shifted, numLock);
    event.down = press;
    if (trace_)
        std::fprintf(stderr, "tolvex: key %d %s: virtual key %d%s\n", keycode,
                     press ? "down" : "up", event.virtualKey, ours ? ", grabbed" : "");
    if (event.virtualKey == 0)
        return;
    // X hands every keystroke to its client; the platform only acts on the dialog keys
    // that reach our own windows.
    event.hookOnly = !IsDialogKey(keycode) || !(ours || CoreEventQueued(keycode, press, time));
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
