// tolvex-ctl: drives the running bar of this display through its control socket.
#include "platform/control/control.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNoHost = 1;
constexpr int kBadUse = 2;

const char HELP_HEAD[] =
    "usage: tolvex-ctl [--socket PATH] [--display headless|x11] COMMAND [ARGUMENT...]\n"
    "Drive the running Tolvex bar of this display from outside: press its buttons, switch\n"
    "its panels, show or hide it, make it read its settings again, send it a hotkey, or\n"
    "end it.\n"
    "\n"
    "Commands:\n";

const char HELP_TAIL[] =
    "\n"
    "Options:\n"
    "  --socket PATH    the control socket of the host to drive\n"
    "  --display NAME   the socket of the host on the headless or the x11 display\n"
    "  -h, --help       print this help and exit\n"
    "\n"
    "Environment:\n"
    "  TOLVEX_SOCKET    the control socket, unless --socket names one\n"
    "  TOLVEX_DISPLAY   the display whose host is meant, unless --display names one\n"
    "  DISPLAY          the X display; its host's socket is in $XDG_RUNTIME_DIR/tolvex/\n"
    "                   (else in /tmp/tolvex-UID/)\n"
    "\n"
    "Exit status:\n"
    "  0  the host did what was asked (status: it answered)\n"
    "  1  no host runs for this display, or it refused the request (the reason follows)\n"
    "  2  bad usage\n"
    "\n"
    "Examples:\n"
    "  tolvex-ctl press 1 3     start button 3 of panel 1, as a click on it would\n"
    "  tolvex-ctl toggle        show the bar, or hide it when it is shown\n"
    "  tolvex-ctl status        print pid, display, panel, bar shown or hidden, settings,\n"
    "                           where the hotkeys come from\n"
    "  tolvex-ctl key ctrl+alt+q   the hotkey Ctrl+Alt+Q, as from a desktop's own binding\n"
    "  tolvex-ctl bindings sway    lines for the sway config that bind every hotkey so\n"
    "  tolvex-ctl bindings portal  the keys the desktop portal gave each hotkey\n";

void PrintHelp() {
    std::fputs(HELP_HEAD, stdout);
    for (const control::VerbEntry& verb : control::Verbs())
        std::printf("  %-20s %s\n", control::Usage(verb).c_str(), verb.summary);
    std::fputs(HELP_TAIL, stdout);
}

[[noreturn]] void BadUse(const std::string& message) {
    std::fprintf(stderr, "tolvex-ctl: %s (see tolvex-ctl --help)\n", message.c_str());
    std::exit(kBadUse);
}

struct Command {
    std::string socket;
    std::string display;
    std::vector<std::string> words;
};

// "--name value" and "--name=value"; the first word that is no option starts the command.
Command Parse(const std::vector<std::string>& arguments) {
    Command command;
    size_t at = 0;
    for (; at < arguments.size() && arguments[at].rfind("-", 0) == 0; ++at) {
        std::string name = arguments[at], value;
        bool hasValue = false;
        if (size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            PrintHelp();
            std::exit(0);
        }
        if (name != "--socket" && name != "--display")
            BadUse("unknown option " + name);
        if (!hasValue && ++at < arguments.size()) {
            value = arguments[at];
            hasValue = true;
        }
        if (!hasValue || value.empty())
            BadUse(name + " needs a value");
        if (name == "--display" && value != "headless" && value != "x11")
            BadUse("--display must be headless or x11, not " + value);
        (name == "--socket" ? command.socket : command.display) = value;
    }
    command.words.assign(arguments.begin() + static_cast<long>(at), arguments.end());
    if (command.words.empty())
        BadUse("no command");
    return command;
}

int Run(const std::vector<std::string>& arguments) {
    Command command = Parse(arguments);
    std::string reason;
    std::optional<control::Request> request = control::RequestFromWords(command.words, &reason);
    if (!request)
        BadUse(reason);
    std::string path =
        control::SocketPath(command.socket, control::DisplaySocketName(command.display), &reason);
    if (path.empty()) {
        std::fprintf(stderr, "tolvex-ctl: %s\n", reason.c_str());
        return kNoHost;
    }
    std::optional<control::Reply> reply = control::Ask(path, *request, &reason);
    if (!reply) {
        std::fprintf(stderr, "tolvex-ctl: %s\n", reason.c_str());
        return kNoHost;
    }
    if (!reply->ok) {
        std::fprintf(stderr, "tolvex-ctl: %s\n",
                     reply->items.empty() ? "refused" : reply->items[0].c_str());
        return 1;
    }
    for (const std::string& item : reply->items)
        std::printf("%s\n", item.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
