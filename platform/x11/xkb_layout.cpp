/*
 * Reads the core keyboard's map and names from the X server and turns them into a KeyboardLayout
 * or a list of group names. Both public functions fetch a fresh description through
 * ReadDescription, which owns it until they return, and give an empty result when it cannot be
 * read.
 */
#include "platform/x11/xkb_layout.h"

#include <X11/XKBlib.h>

#include <cstring>
#include <memory>

namespace tolvex::x11 {
namespace {

struct FreeKeyboard {
    void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};
using KeyboardDescription = std::unique_ptr<XkbDescRec, FreeKeyboard>;

// The names are filled into the description that the map request allocated, so the map comes
// first; if the names fail, the map is dropped too and the caller sees null.
KeyboardDescription ReadDescription(::Display* display, unsigned nameParts) {
    KeyboardDescription xkb(XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd));
    if (xkb && XkbGetNames(display, nameParts, xkb.get()) != Success)
        xkb.reset();
    return xkb;
}

LayoutKey KeyOf(XkbDescPtr xkb, int keycode) {
    LayoutKey key;
    key.keycode = keycode;
    const char* name = xkb->names->keys[keycode].name;
    // An XKB key name that fills all four bytes has no terminating zero, hence the bounded length.
    key.name.assign(name, strnlen(name, XkbKeyNameLength));
    const int groups = XkbKeyNumGroups(xkb, keycode);
    for (int group = 0; group < groups; ++group) {
        std::vector<uint32_t>& levels = key.groups.emplace_back();
        const int width = XkbKeyGroupWidth(xkb, keycode, group);
        for (int level = 0; level < width; ++level)
            levels.push_back(uint32_t(XkbKeySymEntry(xkb, keycode, level, group)));
    }
    return key;
}

} // namespace

KeyboardLayout ReadKeyboardLayout(::Display* display) {
    KeyboardDescription xkb = ReadDescription(display, XkbKeyNamesMask);
    if (!xkb || !xkb->names || !xkb->names->keys)
        return KeyboardLayout();
    std::vector<LayoutKey> keys;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode)
        keys.push_back(KeyOf(xkb.get(), keycode));
    return KeyboardLayout(keys);
}

std::string LayoutGroupNames(::Display* display) {
    KeyboardDescription xkb = ReadDescription(display, XkbGroupNamesMask);
    std::string names;
    if (!xkb || !xkb->names)
        return names;
    // Unused group slots hold None and are skipped.
    for (Atom atom : xkb->names->groups) {
        if (atom == None)
            continue;
        char* name = XGetAtomName(display, atom);
        if (!name)
            continue;
        names += (names.empty() ? "" : ", ") + std::string(name);
        XFree(name);
    }
    return names;
}

} // namespace tolvex::x11
