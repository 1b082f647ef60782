// Keys typed through KWin's fake input protocol, as a keyboard would type them: the steps
// of the command line run in order on one connection.
//   down KEY, up KEY, press KEY (down and up), hold KEY MS (down, a pause, up),
//   sleep MS, stamp FILE (appends the monotonic clock to FILE, for latency figures),
//   lines FILE N (waits, at most 3 s, until FILE has N lines; status 1 when it does not)
// KEY is ctrl, alt, shift, a letter, a digit, f1..f12, or one of the names below.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Names map to evdev codes. The table is built at the first call and kept, so Key can look a name
// up twice without cost. kp_home and kp_7 share KEY_KP7 because they are one physical key.
const std::map<std::string, unsigned>& NamedKeys() {
    static const std::map<std::string, unsigned> keys = [] {
        std::map<std::string, unsigned> table = {
            {"ctrl", KEY_LEFTCTRL}, {"alt", KEY_LEFTALT}, {"shift", KEY_LEFTSHIFT},
            {"esc", KEY_ESC},       {"enter", KEY_ENTER}, {"kp_enter", KEY_KPENTER},
            {"tab", KEY_TAB},       {"space", KEY_SPACE}, {"home", KEY_HOME},
            {"kp_home", KEY_KP7},   {"kp_7", KEY_KP7},    {"grave", KEY_GRAVE},
        };
        // Evdev numbers letters by their place on the keyboard, not by the alphabet, so codes run
        // on only within a row: "e" is index 2 of the first row and gets KEY_Q + 2, which is
        // KEY_E.
        const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const unsigned firsts[] = {KEY_Q, KEY_A, KEY_Z};
        for (int row = 0; row < 3; ++row)
            for (size_t i = 0; rows[row][i]; ++i)
                table[std::string(1, rows[row][i])] = firsts[row] + unsigned(i);
        // KEY_0 follows KEY_9 in the evdev numbering, so zero cannot come from the loop that
        // counts up from KEY_1.
        table["0"] = KEY_0;
        for (int digit = 1; digit <= 9; ++digit)
            table[std::to_string(digit)] = KEY_1 + unsigned(digit - 1);
        for (int f = 1; f <= 10; ++f)
            table["f" + std::to_string(f)] = KEY_F1 + unsigned(f - 1);
        // F11 and F12 do not follow F10 in the evdev codes; counting on from KEY_F1 would give
        // other keys.
        table["f11"] = KEY_F11;
        table["f12"] = KEY_F12;
        return table;
    }();
    return keys;
}

// input stays null until OnGlobal has bound the protocol, and main stops there if it is still null
// after the first roundtrip.
struct Client {
    wl_display* display = nullptr;
    org_kde_kwin_fake_input* input = nullptr;
};

// Runs once for each global the compositor announces. Version 4 is the first with the keyboard_key
// request that Key sends, so an older global is passed over, and a newer one is bound as 4.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* client = static_cast<Client*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        client->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

// Nothing to do, but the entry must exist: libwayland aborts when an event arrives whose listener
// is null.
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void Pause(long milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Sends one press or release and waits for the roundtrip, so the compositor has handled the
// request before the next step runs. An unknown name sends nothing.
bool Key(Client& client, const std::string& name, bool down) {
    auto found = NamedKeys().find(name);
    if (found == NamedKeys().end()) {
        std::fprintf(stderr, "tolvex-kwin-keys: no key %s\n", name.c_str());
        return false;
    }
    org_kde_kwin_fake_input_keyboard_key(client.input, found->second,
                                         down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                              : WL_KEYBOARD_KEY_STATE_RELEASED);
    return wl_display_roundtrip(client.display) >= 0;
}

// The clock is read before the file is opened, which keeps the file's cost out of the figure.
// Nanoseconds are padded to nine digits: 12 s and 5000 ns give "12.000005000".
void Stamp(const std::string& path) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    std::snprintf(line, sizeof line, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    std::ofstream(path, std::ios::app) << line;
}

// A file that does not exist yet counts as 0 lines, so a caller may wait for one that is still to
// be created.
int Lines(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Reads the whole file again about every millisecond. The count is tested before the deadline, so
// a count of 0 succeeds at once.
bool WaitForLines(const std::string& path, int count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Lines(path) < count) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        Pause(1);
    }
    return true;
}

// Runs the steps; false at the first that fails, with one line.
bool Run(Client& client, const std::vector<std::string>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& step = words[i];
        // A missing argument reads as "": as a key it is refused by Key, as a number it is 0.
        auto argument = [&](size_t n) { return i + n < words.size() ? words[i + n] : ""; };
        bool done = true;
        if (step == "down" || step == "up") {
            done = Key(client, argument(1), step == "down");
            i += 1;
        } else if (step == "press") {
            done = Key(client, argument(1), true) && Key(client, argument(1), false);
            i += 1;
        } else if (step == "hold") {
            done = Key(client, argument(1), true);
            Pause(std::atol(argument(2).c_str()));
            // Key stands before done so that the release is sent even when the press failed; the
            // other way round, && would skip it.
            done = Key(client, argument(1), false) && done;
            i += 2;
        } else if (step == "sleep") {
            Pause(std::atol(argument(1).c_str()));
            i += 1;
        } else if (step == "stamp") {
            Stamp(argument(1));
            i += 1;
        } else if (step == "lines") {
            done = WaitForLines(argument(1), std::atoi(argument(2).c_str()));
            if (!done)
                std::fprintf(stderr, "tolvex-kwin-keys: %s did not reach %s lines\n",
                             argument(1).c_str(), argument(2).c_str());
            i += 2;
        } else {
            std::fprintf(stderr, "tolvex-kwin-keys: unknown step %s\n", step.c_str());
            return false;
        }
        if (!done)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Client client;
    client.display = wl_display_connect(nullptr);
    if (!client.display) {
        std::perror("tolvex-kwin-keys: cannot reach the compositor (WAYLAND_DISPLAY)");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(registry, &kRegistryListener, &client);
    // The registry events arrive during this roundtrip; without it client.input would still be
    // null at the test below.
    wl_display_roundtrip(client.display);
    if (!client.input) {
        std::fprintf(stderr, "tolvex-kwin-keys: the compositor offers no fake input (version 4)\n");
        return 2;
    }
    // This goes out before the first key, since KWin ignores fake input from a client that has not
    // authenticated.
    org_kde_kwin_fake_input_authenticate(client.input, "tolvex tests", "typing test keys");
    // With no steps Run succeeds at once. A failed step gives status 1, which keeps it apart from
    // the 2 of a missing compositor or protocol.
    bool done = Run(client, std::vector<std::string>(argv + 1, argv + argc));
    org_kde_kwin_fake_input_destroy(client.input);
    wl_registry_destroy(registry);
    wl_display_disconnect(client.display);
    return done ? 0 : 1;
}
