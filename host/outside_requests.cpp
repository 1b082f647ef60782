// The verbs of the control socket, one handler each, acting through the bar's own
// messages and the host's own commands.
#include "bar/bar_messages.h"
#include "host/host.h"
#include "platform/compositor/desktop_bindings.h"
#include "platform/headless/headless.h"
#include "platform/hotkey_route/hotkey_route.h"
#include "platform/kernel/desktop_settings.h"
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/windows_directory.h"
#include "platform/portal/portal_hotkeys.h"
#include "platform/user/display.h"
#include "platform/user/input_sources.h"
#include "settings/settings_schema.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unistd.h>

namespace host {
namespace {

using control::ErrorReply;
using control::OkReply;
using control::Request;

const char BUSY[] = "the bar is busy: one of its dialogs is open";
const char CLOSED[] = "the bar is closed (tolvex-ctl show opens it)";

struct Panels {
    int current = 1;
    int count = 0;
};

// What the bar said last, for a status asked while it is closed.
Panels g_panels;

Panels AskPanels(HWND bar) {
    if (bar) {
        LRESULT status = SendMessage(bar, BAR_STATUS_MESSAGE, 0, 0);
        g_panels = {static_cast<int16_t>(LOWORD(status)), HIWORD(status)};
    }
    return g_panels;
}

bool Shown(HWND bar) {
    std::optional<tolvex::WindowView> view = bar ? tolvex::ViewWindow(bar) : std::nullopt;
    return view && view->visible;
}

std::string NoPanel(long panel, const Panels& panels) {
    return ErrorReply("no panel " + std::to_string(panel) + ": the bar has " +
                      std::to_string(panels.count));
}

// The open bar that can take a request now, else 0 with the reason for the reply.
HWND WorkingBar(std::string* refusal) {
    HWND bar = OpenBarWindow();
    if (!bar || !IsWindowEnabled(bar)) {
        *refusal = ErrorReply(bar ? BUSY : CLOSED);
        return 0;
    }
    return bar;
}

// A press owed its reply, in the order the presses came.
struct OwedPress {
    control::ReplyPlace place = 0;
    bool ran = false, refused = false;
    uint64_t startsBefore = 0;
};

std::deque<OwedPress> g_owedPresses;

// The launch runs from the message loop after this handler, so that a launch that opens a
// dialog holds up neither the client nor the socket: the reply waits only until the
// launch has started its program, or failed to, or opened its dialog.
std::string Press(const Request& request) {
    std::string refusal;
    HWND bar = WorkingBar(&refusal);
    if (!bar) {
        return refusal;
    }
    long panel = request.numbers[0];
    if (panel > AskPanels(bar).count) {
        return NoPanel(panel, g_panels);
    }
    PostMessage(HostWindow(), HOST_PRESS_MESSAGE, static_cast<WPARAM>(panel), request.numbers[1]);
    PostMessage(HostWindow(), HOST_PRESS_DONE_MESSAGE, 0, 0);
    g_owedPresses.push_back(OwedPress{control::DeferReply()});
    return OkReply();
}

std::string ShowPanelNumber(const Request& request) {
    std::string refusal;
    HWND bar = WorkingBar(&refusal);
    if (!bar) {
        return refusal;
    }
    long panel = request.numbers[0];
    if (!SendMessage(bar, BAR_SHOW_PANEL_MESSAGE, static_cast<WPARAM>(panel), 0)) {
        return NoPanel(panel, AskPanels(bar));
    }
    return OkReply();
}

// A closed bar is opened again as the host's Bar button opens it.
std::string Show(const Request&) {
    if (HWND bar = OpenBarWindow()) {
        ShowWindow(bar, SW_SHOWNORMAL);
    } else {
        PostMessage(HostWindow(), WM_COMMAND, ID_BAR, 0);
    }
    return OkReply();
}

std::string Hide(const Request&) {
    if (HWND bar = OpenBarWindow()) {
        ShowWindow(bar, SW_HIDE);
    }
    return OkReply();
}

std::string Toggle(const Request& request) {
    return Shown(OpenBarWindow()) ? Hide(request) : Show(request);
}

// A closed bar reads the settings anew when it opens again.
std::string Reload(const Request&) {
    std::string refusal;
    HWND bar = WorkingBar(&refusal);
    if (!bar) {
        return refusal;
    }
    if (!SendMessage(bar, BAR_RELOAD_MESSAGE, 0, 0)) {
        return ErrorReply(std::string("the settings file has no panel count ([") + SYSTEM_SECTION +
                          "] " + PANEL_COUNT_KEY.name + ")");
    }
    tolvex::CompositorHotkeysChanged();
    tolvex::ReloadDesktopSettings();
    return OkReply();
}

// Saved in our own section, so the next start keeps it too. The bar takes it even when it
// cannot be saved; the reply says so, and the change stays pending like any other.
std::string Top(const Request& request) {
    tolvex::SaveAlwaysOnTop(request.arguments[0] == "on");
    tolvex::ReloadDesktopSettings();
    if (std::string unreadable = tolvex::ProfileReadProblem(SETTINGS_FILE); !unreadable.empty()) {
        return ErrorReply(unreadable + "; the change is not saved");
    }
    std::string why;
    if (!tolvex::FlushProfile(SETTINGS_FILE, &why)) {
        return ErrorReply(why + "; the change is kept and saved when possible");
    }
    return OkReply();
}

// The keystrokes go through the hook from the message loop once the reply is on its way,
// as a press does. The protocol read the combination: its key, then its modifiers.
std::string Key(const Request& request) {
    PostMessage(HostWindow(), HOST_KEY_MESSAGE, static_cast<WPARAM>(request.numbers[0]),
                request.numbers[1]);
    return OkReply();
}

// What the desktop portal bound, as the running host learnt it.
std::string PortalBindings() {
    std::optional<std::vector<std::string>> lines = tolvex::PortalBindingLines();
    if (!lines) {
        return ErrorReply("the desktop portal serves no hotkeys here (hotkeys " +
                          tolvex::HotkeyRouteStatus(tolvex::CurrentHeadlessDisplay() != nullptr) +
                          ")");
    }
    return OkReply(*lines);
}

std::string Bindings(const Request& request) {
    if (request.arguments[0] == "portal") {
        return PortalBindings();
    }
    std::string error;
    std::optional<std::vector<tolvex::compositor::EnabledHotkey>> hotkeys =
        tolvex::compositor::ReadEnabledHotkeys(tolvex::compositor::HotkeyTableFilePath(), &error);
    if (!hotkeys) {
        return ErrorReply(error);
    }
    std::optional<std::vector<std::string>> lines =
        tolvex::compositor::DesktopBindingLines(request.arguments[0], *hotkeys);
    if (!lines) { // the protocol lets the desktops it knows alone through
        return ErrorReply("no bindings for " + request.arguments[0]);
    }
    return OkReply(*lines);
}

std::string Quit(const Request&) {
    tolvex::RequestQuit();
    return OkReply();
}

std::string DisplayName() {
    if (tolvex::CurrentHeadlessDisplay()) {
        return "headless";
    }
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

std::string Status(const Request&) {
    HWND bar = OpenBarWindow();
    Panels panels = AskPanels(bar);
    return OkReply({
        "pid " + std::to_string(getpid()),
        "display " + DisplayName(),
        "panel " + std::to_string(panels.current) + " of " + std::to_string(panels.count),
        Shown(bar) ? "bar shown" : "bar hidden",
        "settings " + tolvex::WindowsDirectoryHostPath() + "/" SETTINGS_FILE,
        "hotkeys " + tolvex::HotkeyRouteStatus(tolvex::CurrentHeadlessDisplay() != nullptr),
    });
}

struct Handler {
    const char* verb;
    std::string (*answer)(const Request&);
};

const Handler HANDLERS[] = {
    {"press", Press},   {"panel", ShowPanelNumber}, {"show", Show}, {"hide", Hide},
    {"toggle", Toggle}, {"reload", Reload},         {"quit", Quit}, {"status", Status},
    {"key", Key},       {"bindings", Bindings},     {"top", Top},
};

} // namespace

void RunPress(int panel, int button) {
    auto owed = std::find_if(g_owedPresses.begin(), g_owedPresses.end(),
                             [](const OwedPress& press) { return !press.ran; });
    if (owed == g_owedPresses.end()) {
        return;
    }
    owed->ran = true;
    owed->startsBefore = tolvex::StartCount();
    HWND bar = OpenBarWindow();
    PressingButton(panel, button);
    owed->refused =
        !bar || !SendMessage(bar, BAR_PRESS_MESSAGE, static_cast<WPARAM>(panel), button);
    PressEnded();
}

// A launch that waits in its dialog has not started anything yet: it answers ok.
void AnswerPress() {
    if (g_owedPresses.empty()) {
        return;
    }
    OwedPress press = g_owedPresses.front();
    g_owedPresses.pop_front();
    const tolvex::ProgramStart& newest = tolvex::NewestStart();
    std::string reply = OkReply();
    if (press.refused) {
        reply = ErrorReply(BUSY);
    } else if (tolvex::StartCount() > press.startsBefore && !newest.pid) {
        reply = ErrorReply(FailureText(newest));
    }
    control::AnswerDeferred(press.place, reply);
}

std::string AnswerRequest(const Request& request) {
    for (const Handler& handler : HANDLERS) {
        if (request.verb == handler.verb) {
            return handler.answer(request);
        }
    }
    return ErrorReply("this host does not serve \"" + request.verb + "\"");
}

} // namespace host
