// tolvex-ctl: drives the running bar of this display through its control socket.
#include "platform/control/control.h"
#include "platform/kernel/messages.h"
#include "tools/command_line/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A refusal by the host ends with the same number, as the help text says.
constexpr int kNoHost = 1;
constexpr int kBadUse = 2;

const char OPERANDS[] = "COMMAND [ARGUMENT...]";
constexpr size_t kVerbColumn = 20; // the width of a command's usage, before its summary

const char ABOUT[] =
    "Drive the running Tolvex bar of this display: its buttons, panels and hotkeys.";

const char HELP_TAIL[] =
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
    "  tolvex-ctl bindings sway    lines for the sway config that bind every hotkey (with\n"
    "                              no host running, from the settings file)\n"
    "  tolvex-ctl bindings portal  the keys the desktop portal gave each hotkey\n";

// With no host, the settings file itself is read, by tolvex-ini beside this program: it
// carries the library, which this program does without to start fast.
void BindingsFromTheSettings(const std::string& desktop) {
    // readlink writes no terminating null, so the string is built from the length it returns. If
    // it fails, returning lets the caller report that no host answered.
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    std::string program(self, size_t(length));
    // Keeping the last slash swaps only the file name: "/usr/bin/tolvex-ctl" becomes
    // "/usr/bin/tolvex-ini", whatever PATH says.
    program = program.substr(0, program.rfind('/') + 1) + "tolvex-ini";
    // On success this process becomes tolvex-ini, and its output and exit status are what the user
    // gets. The lines below run only when the start failed.
    execl(program.c_str(), "tolvex-ini", "bindings", desktop.c_str(), static_cast<char*>(nullptr));
    tolvex::Warn("no host runs, and %s, which reads the settings without one, cannot start: %s",
                 program.c_str(), std::strerror(errno));
    std::exit(kNoHost);
}

// An empty socket or display means that the option was not given.
struct Command {
    std::string socket;
    std::string display;
    std::vector<std::string> words;
};

// Declared ahead because the option table calls it and it builds an option table itself.
[[noreturn]] void PrintHelp();

// The callbacks keep a reference to c, so c has to live as long as the table is used.
command_line::Table OptionTable(Command& c) {
    using command_line::Shown;
    return {
        {.name = "--socket",
         .value = "PATH",
         .help = "the control socket of the host to drive",
         .take = [&c](const std::string& v) { c.socket = v; }},
        {.name = "--display",
         .value = "NAME",
         .choices = {"headless", "x11"},
         .help = "the socket of the host on the headless or the x11 display",
         .take = [&c](const std::string& v) { c.display = v; }},
        {.name = "--help",
         .alias = "-h",
         .shown = Shown::Hidden,
         .help = "print this help and exit",
         .take = [](const std::string&) { PrintHelp(); }},
    };
}

void PrintHelp() {
    std::string commands;
    for (const control::VerbEntry& verb : control::Verbs()) {
        std::string usage = control::Usage(verb);
        // Taking the larger width pads short usages to 20 characters without cutting a longer one,
        // whose summary then simply starts further right.
        usage.resize(std::max(usage.size(), kVerbColumn), ' ');
        commands += "  " + usage + " " + verb.summary + "\n";
    }
    // The table needs a command to refer to, but writing the help runs no callback, so this one
    // stays empty.
    Command unused;
    std::string help =
        command_line::Help("tolvex-ctl", OptionTable(unused), ABOUT, OPERANDS, commands);
    std::fputs((help + HELP_TAIL).c_str(), stdout);
    std::exit(0);
}

[[noreturn]] void BadUse(const std::string& message) {
    tolvex::Warn("%s (see tolvex-ctl --help)", message.c_str());
    std::exit(kBadUse);
}

// The first word that is no option starts the command.
Command Parse(const std::vector<std::string>& arguments) {
    Command command;
    std::string why;
    // The callbacks fill socket and display while the parse runs, and the words left over become
    // the command. The temporary table lasts until the call returns, which is long enough for
    // both.
    if (!command_line::Parse(OptionTable(command), arguments, &why, &command.words))
        BadUse(why);
    if (command.words.empty())
        BadUse("no command");
    return command;
}

int Run(const std::vector<std::string>& arguments) {
    Command command = Parse(arguments);
    std::string reason;
    // The words are checked before a socket is looked for, so bad usage ends with 2 even when no
    // host runs.
    std::optional<control::Request> request = control::RequestFromWords(command.words, &reason);
    if (!request)
        BadUse(reason);
    std::string path =
        control::SocketPath(command.socket, control::DisplaySocketName(command.display), &reason);
    // Without a path there is nobody to ask: the request is not sent, and the reason from the path
    // lookup is the one reported.
    bool noHost = path.empty();
    // Ask receives noHost as well, so a missing host can be told from another failure. Only the
    // former lets bindings fall back on the settings file; other failures go straight to the
    // message below.
    std::optional<control::Reply> reply =
        noHost ? std::nullopt : control::Ask(path, *request, &reason, &noHost);
    // What the portal bound only a running host knows.
    if (!reply && noHost && request->verb == "bindings" && request->arguments[0] != "portal")
        BindingsFromTheSettings(request->arguments[0]);
    // Also reached when the fallback returned because this program's own path could not be read.
    if (!reply) {
        tolvex::Warn("%s", reason.c_str());
        return kNoHost;
    }
    // A refusal carries its reason as the first item; the plain word stands in when the reply has
    // none.
    if (!reply->ok) {
        tolvex::Warn("%s", reply->items.empty() ? "refused" : reply->items[0].c_str());
        return 1;
    }
    for (const std::string& item : reply->items)
        std::printf("%s\n", item.c_str());
    return 0;
}

} // namespace

// The name is set before anything can warn, and argv[0] is left out so that the parser sees only
// the user's words.
int main(int argc, char** argv) {
    tolvex::SetProgramName("tolvex-ctl");
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
