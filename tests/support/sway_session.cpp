/*
 * Runs a headless sway as the compositor's user, in a temporary runtime folder, and drives it
 * through swaymsg and wtype. Starting goes in strict order: folder and configuration, the process,
 * its sockets, then XWayland. Each stage adds what it learned to the shared environment, which the
 * later tools need to reach this session. Most waiting is done by polling, because sway answers
 * some requests late. Window queries read sway's layout tree, and stopping ends the process before
 * its folders are removed.
 */
#include "sway_session.h"
#include "tests/support/child_process.h"
#include "tests/support/compositor_user.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Walks the tree depth first and returns the first focused node's app_id, or its name where app_id
// is not a string, as for X11 windows. Anything that is not an object, such as text that failed to
// parse, gives an empty string.
std::string FocusedIn(const nlohmann::json& node) {
    if (!node.is_object())
        return "";
    if (node.value("focused", false)) {
        if (node.contains("app_id") && node["app_id"].is_string())
            return node["app_id"];
        return node.value("name", std::string());
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const nlohmann::json& child : node[children])
                if (std::string found = FocusedIn(child); !found.empty())
                    return found;
    return "";
}

} // namespace

std::string SwaySession::MissingPrograms() {
    std::string missing;
    for (const char* program : {"sway", "swaymsg", "Xwayland", "wtype", "foot", "xhost", "setpriv"})
        if (FindOnPath(program).empty())
            missing += std::string(missing.empty() ? "" : ", ") + program;
    return missing;
}

SwaySession::~SwaySession() {
    Stop();
}

bool SwaySession::Start(const std::string& config, std::string* why, const Environment& extra) {
    runtime_ = MakeTemporaryDirectory("tolvex-sway");
    // The mode is set before the folder changes hands, since only its owner or root may set it.
    chmod(runtime_.c_str(), 0700);
    GiveToCompositorUser(runtime_);
    std::ofstream(ConfigFile()) << "xwayland enable\n" << config << "\n";
    GiveToCompositorUser(ConfigFile());
    // The log stays with the test's own user; sway writes it through the descriptors.
    fs::create_directories(runtime_ + ".log");
    Environment own = {{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                       {"HOME", runtime_},
                       {"XDG_RUNTIME_DIR", runtime_},
                       {"WLR_BACKENDS", "headless"},
                       {"WLR_LIBINPUT_NO_DEVICES", "1"},
                       {"WLR_RENDERER", "pixman"}};
    // The caller's values come last and so replace the defaults of the same name.
    for (const auto& [name, value] : extra)
        own[name] = value;
    // With env -i sway starts from an empty environment and sees only the variables listed here,
    // so nothing of the test's own surroundings leaks in.
    std::vector<std::string> argv = {"env", "-i"};
    for (const auto& [name, value] : own)
        argv.push_back(name + "=" + value);
    argv.insert(argv.end(), {"sway", "-c", ConfigFile()});
    sway_ = std::make_unique<HostProcess>(AsCompositorUser(argv), Environment{}, runtime_ + ".log");
    if (sway_->Pid() <= 0) {
        *why = "sway did not start";
        return false;
    }
    return WaitForSocket(why) && StartXWayland(why);
}

std::string SwaySession::Log() const {
    return sway_ ? sway_->Errors() : "";
}

bool SwaySession::WaitForSocket(std::string* why) {
    auto found = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_, error)) {
            std::string name = entry.path().filename();
            // The sockets are known only by their prefixes, as sway picks the rest. A name with a
            // dot is passed over for the display, because "wayland-1.lock" lies beside the socket
            // "wayland-1". Both must be there before the wait ends, and a find from an earlier
            // round is kept.
            if (name.rfind("sway-ipc.", 0) == 0)
                environment_["SWAYSOCK"] = entry.path();
            else if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                environment_["WAYLAND_DISPLAY"] = name;
        }
        return environment_.count("SWAYSOCK") && environment_.count("WAYLAND_DISPLAY");
    };
    if (!WaitUntilTrue(found, 15)) {
        *why = "sway made no IPC socket; it said:\n" + Log();
        return false;
    }
    environment_["XDG_RUNTIME_DIR"] = runtime_;
    return true;
}

// XWayland starts on the first X client; sway knows its display name from the start.
bool SwaySession::StartXWayland(std::string* why) {
    std::string file = runtime_ + "/display";
    // A busy sway may run the command late, or before XWayland has its name: it is asked
    // again until it names the display.
    std::string display;
    // The clock's zero point normally lies well over two seconds back, so the first round asks at
    // once.
    auto asked = std::chrono::steady_clock::time_point();
    WaitUntilTrue(
        [&] {
            std::string answer = ReadFileBytes(file);
            // A line end shows that the answer is written in full: ":1\n" gives ":1". A line end
            // alone means that DISPLAY was still empty when the command ran, so the question is
            // put again.
            if (answer.find('\n') != std::string::npos && answer != "\n") {
                display = answer.substr(0, answer.find('\n'));
                return true;
            }
            if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(2)) {
                // The old answer is removed before asking, so that a later round does not take it
                // for the new one.
                fs::remove(file);
                Message({"exec", "echo $DISPLAY > " + file});
                asked = std::chrono::steady_clock::now();
            }
            return false;
        },
        30);
    if (display.empty()) {
        *why = "sway reported no XWayland display; it said:\n" + Log();
        return false;
    }
    environment_["DISPLAY"] = display;
    // Root's X clients are let in by the server's own user.
    bool open = WaitUntilTrue(
        [&] {
            // The connection made by xhost is also what brings XWayland up, so success proves the
            // server answers. It is tried again until then.
            return RunProgram(AsCompositorUser({"xhost", "+si:localuser:root"}),
                              {{"DISPLAY", display}})
                       .status == 0;
        },
        15);
    if (!open)
        *why = "XWayland did not come up on " + display + "; sway said:\n" + Log();
    return open;
}

void SwaySession::Stop() {
    // sway gets five seconds to end on SIGTERM. The process object is then dropped before the
    // folders go, as its log lies in one of them. Clearing the folder name lets the destructor
    // follow an explicit stop without removing anything twice.
    if (sway_ && sway_->Running()) {
        SignalOwnChild(sway_->Pid(), SIGTERM);
        sway_->Wait(5);
    }
    sway_.reset();
    if (!runtime_.empty()) {
        RemoveDirectoryTree(runtime_);
        RemoveDirectoryTree(runtime_ + ".log");
    }
    runtime_.clear();
}

void SwaySession::Kill(int signal) {
    // Unlike stopping, this keeps the process object and the folders, so the log can still be read
    // after the end.
    if (sway_ && sway_->Running()) {
        SignalOwnChild(sway_->Pid(), signal);
        sway_->Wait(5);
    }
}

std::string SwaySession::Message(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {FindOnPath("swaymsg")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Only the output is returned; the exit status is dropped, so a caller that must know whether
    // a command worked has to look at its effect.
    return RunProgram(argv, environment_).out;
}

bool SwaySession::HasWindow(const std::string& name) const {
    std::string tree = Message({"-t", "get_tree"});
    // The tree is searched as plain text, so the spacing must match what swaymsg prints, and a
    // workspace or output of that name counts as well.
    return tree.find("\"app_id\": \"" + name + "\"") != std::string::npos ||
           tree.find("\"name\": \"" + name + "\"") != std::string::npos;
}

std::string SwaySession::FocusedWindow() const {
    // Parsing is told not to throw: broken or empty output becomes a discarded value and ends as
    // an empty name.
    return FocusedIn(nlohmann::json::parse(Message({"-t", "get_tree"}), nullptr, false));
}

bool SwaySession::Focus(const std::string& name) const {
    return WaitUntilTrue(
        [&] {
            // Focus is confirmed from the tree before anything is asked for, and each request is
            // judged in the next round. Wayland windows are matched by app_id and X11 windows by
            // title; the anchors keep "foot" from also matching "footer".
            if (FocusedWindow() == name)
                return true;
            Message({"[app_id=\"^" + name + "$\"]", "focus"});
            Message({"[title=\"^" + name + "$\"]", "focus"});
            return false;
        },
        10);
}

bool SwaySession::Type(const std::vector<std::string>& arguments) const {
    // The pause of 60 milliseconds comes before the caller's arguments, as wtype works through its
    // arguments in order.
    std::vector<std::string> argv = {FindOnPath("wtype"), "-s", "60"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, environment_).status == 0;
}
