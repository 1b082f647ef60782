// tolvex-wayland-keyboard LAYOUT VARIANT GROUP: a virtual keyboard of the tests' own on the
// compositor of WAYLAND_DISPLAY. It uploads the XKB keymap compiled from the layout and
// variant (as setxkbmap takes them, "ru,us" and ","), locks the group given, prints
// "ready" and then reads one command a line from standard input, answering "ok" once the
// compositor has it:
//   press CODE, release CODE   an XKB keycode (evdev + 8) goes down or up
//   tap CODE...                each key down and up in turn
//   group N                    locks another group
// The modifier state follows the keys, as a real keyboard's does. wtype cannot stand in:
// it makes a keymap of its own for the symbols it types.
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The protocol's two interfaces, described for libwayland-client: the manager makes a
// keyboard for a seat; the keyboard takes a keymap, keys and the modifier state.
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
extern const wl_interface kVirtualKeyboard;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualKeyboard};
const wl_message kManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateTypes}};
const wl_interface kVirtualKeyboardManager = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, kManagerRequests, 0, nullptr};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes},
    {"key", "uuu", kNoTypes},
    {"modifiers", "uuuuu", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4,
                                       kKeyboardRequests,         0, nullptr};
enum Request : uint32_t { kKeymap = 0, kKey = 1, kModifiers = 2, kDestroy = 3 };
constexpr uint32_t kXkbV1Format = 1;
constexpr int kEvdevOffset = 8;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, kVirtualKeyboardManager.name) == 0)
        globals->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kVirtualKeyboardManager, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

class Keyboard {
  public:
    Keyboard(wl_display* display, wl_proxy* keyboard, xkb_state* state)
        : display_(display), keyboard_(keyboard), state_(state) {}

    bool Key(int code, bool down) {
        wl_proxy_marshal(
            keyboard_, kKey, NowMs(), uint32_t(code - kEvdevOffset),
            uint32_t(down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED));
        xkb_state_update_key(state_, xkb_keycode_t(code), down ? XKB_KEY_DOWN : XKB_KEY_UP);
        return SendModifiers();
    }

    bool LockGroup(int group) {
        xkb_state_update_mask(state_, Mods(XKB_STATE_MODS_DEPRESSED), Mods(XKB_STATE_MODS_LATCHED),
                              Mods(XKB_STATE_MODS_LOCKED), 0, 0, xkb_layout_index_t(group));
        return SendModifiers();
    }

  private:
    uint32_t Mods(xkb_state_component which) const {
        return xkb_state_serialize_mods(state_, which);
    }

    bool SendModifiers() {
        wl_proxy_marshal(keyboard_, kModifiers, Mods(XKB_STATE_MODS_DEPRESSED),
                         Mods(XKB_STATE_MODS_LATCHED), Mods(XKB_STATE_MODS_LOCKED),
                         xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LOCKED));
        return wl_display_roundtrip(display_) >= 0;
    }

    wl_display* display_;
    wl_proxy* keyboard_;
    xkb_state* state_;
};

// The keymap's text in a sealed memory file, as the protocol hands it over.
int KeymapFile(const std::string& text) {
    int fd = memfd_create("tolvex-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text.c_str(), text.size() + 1) != ssize_t(text.size() + 1))
        return -1;
    return fd;
}

bool Serve(Keyboard& keyboard) {
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        bool sent = true;
        for (int number; words >> number;) {
            if (verb == "press" || verb == "release")
                sent = sent && keyboard.Key(number, verb == "press");
            else if (verb == "tap")
                sent = sent && keyboard.Key(number, true) && keyboard.Key(number, false);
            else if (verb == "group")
                sent = sent && keyboard.LockGroup(number);
        }
        if (!sent) {
            std::fprintf(stderr, "tolvex-wayland-keyboard: the compositor went away\n");
            return false;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tolvex-wayland-keyboard LAYOUT VARIANT GROUP\n");
        return 2;
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", argv[1], argv[2], ""};
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap) {
        std::fprintf(stderr, "tolvex-wayland-keyboard: no keymap for %s (%s)\n", argv[1], argv[2]);
        return 2;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    int fd = KeymapFile(text);
    wl_display* display = wl_display_connect(nullptr);
    if (!display || fd < 0) {
        std::fprintf(stderr, "tolvex-wayland-keyboard: cannot reach the compositor\n");
        return 2;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "tolvex-wayland-keyboard: the compositor has no virtual keyboards\n");
        return 2;
    }
    auto* proxy =
        wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualKeyboard, globals.seat, nullptr);
    wl_proxy_marshal(proxy, kKeymap, kXkbV1Format, fd, uint32_t(std::strlen(text) + 1));
    close(fd);
    std::free(text);
    xkb_state* state = xkb_state_new(keymap);
    Keyboard keyboard(display, proxy, state);
    if (!keyboard.LockGroup(std::atoi(argv[3]))) {
        std::fprintf(stderr, "tolvex-wayland-keyboard: the compositor refused the keyboard\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    bool served = Serve(keyboard);
    wl_proxy_marshal(proxy, kDestroy);
    wl_proxy_destroy(proxy);
    wl_display_roundtrip(display);
    wl_proxy_destroy(globals.manager); // the manager and the seat have no destructor request
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return served ? 0 : 1;
}
