#include "sway_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The user sway runs as when the test is root: nobody.
constexpr uid_t kCompositorUser = 65534;

bool WaitUntil(const auto& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& added) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (!added.count(text.substr(0, text.find('='))))
            merged.push_back(text);
    }
    for (const auto& [name, value] : added)
        merged.push_back(name + "=" + value);
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t StartWith(std::vector<std::string> argv,
                const std::map<std::string, std::string>& environment, const std::string& log,
                int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args = Pointers(argv);
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> envPointers = Pointers(env);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

namespace {

// As the compositor's user: the test itself when it is not root.
std::vector<std::string> AsCompositorUser(std::vector<std::string> argv) {
    if (geteuid() != 0)
        return argv;
    std::vector<std::string> prefixed = {"setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

void GiveToCompositorUser(const std::string& path) {
    if (geteuid() == 0 && chown(path.c_str(), kCompositorUser, kCompositorUser) != 0)
        std::perror(path.c_str());
}

} // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

std::string RunWith(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& environment, int* status) {
    int out[2];
    if (pipe(out) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argPointers = Pointers(args);
    std::vector<char*> envPointers = Pointers(env);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argPointers[0], &actions, nullptr, argPointers.data(),
                              envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; !failed && (got = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(out[0]);
    int code = -1;
    if (!failed) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    if (status)
        *status = code;
    return output;
}

std::string SwaySession::MissingPrograms() {
    std::string missing;
    for (const char* program : {"sway", "swaymsg", "Xwayland", "wtype", "foot", "xhost", "setpriv"})
        if (FindProgram(program).empty())
            missing += std::string(missing.empty() ? "" : ", ") + program;
    return missing;
}

SwaySession::~SwaySession() {
    Stop();
}

bool SwaySession::Start(const std::string& config, std::string* why) {
    char pattern[] = "/tmp/tolvex-sway-XXXXXX";
    if (!mkdtemp(pattern)) {
        *why = "no runtime folder";
        return false;
    }
    runtime_ = pattern;
    chmod(runtime_.c_str(), 0700);
    GiveToCompositorUser(runtime_);
    std::string configPath = runtime_ + "/config";
    std::ofstream(configPath) << "xwayland enable\n" << config << "\n";
    GiveToCompositorUser(configPath);
    pid_ = StartWith(AsCompositorUser({"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin",
                                       "HOME=" + runtime_, "XDG_RUNTIME_DIR=" + runtime_,
                                       "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                       "WLR_RENDERER=pixman", "sway", "-c", configPath}),
                     {}, runtime_ + "/sway.log");
    if (pid_ == 0) {
        *why = "sway did not start";
        return false;
    }
    return WaitForSocket(why) && StartXWayland(why);
}

bool SwaySession::WaitForSocket(std::string* why) {
    auto find = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_, error)) {
            std::string name = entry.path().filename();
            if (name.rfind("sway-ipc.", 0) == 0)
                environment_["SWAYSOCK"] = entry.path();
            else if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                environment_["WAYLAND_DISPLAY"] = name;
        }
        return environment_.count("SWAYSOCK") && environment_.count("WAYLAND_DISPLAY");
    };
    if (!WaitUntil(find, 15)) {
        *why = "sway made no IPC socket; it said:\n" + ReadAll(runtime_ + "/sway.log");
        return false;
    }
    environment_["XDG_RUNTIME_DIR"] = runtime_;
    return true;
}

// XWayland starts on the first X client; sway knows its display name from the start.
bool SwaySession::StartXWayland(std::string* why) {
    std::string file = runtime_ + "/display";
    Message({"exec", "echo $DISPLAY > " + file});
    std::string display;
    WaitUntil(
        [&] {
            display = ReadAll(file);
            return display.find('\n') != std::string::npos;
        },
        10);
    display = display.substr(0, display.find('\n'));
    if (display.empty()) {
        *why = "sway reported no XWayland display";
        return false;
    }
    environment_["DISPLAY"] = display;
    // Root's X clients are let in by the server's own user.
    int status = -1;
    WaitUntil(
        [&] {
            RunWith(AsCompositorUser({"xhost", "+si:localuser:root"}), {{"DISPLAY", display}},
                    &status);
            return status == 0;
        },
        15);
    if (status != 0) {
        *why = "XWayland did not come up on " + display + "; sway said:\n" +
               ReadAll(runtime_ + "/sway.log");
        return false;
    }
    return true;
}

void SwaySession::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        bool ended = WaitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 5);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_ = 0;
    if (!runtime_.empty()) {
        std::error_code ignored;
        fs::remove_all(runtime_, ignored);
    }
    runtime_.clear();
}

std::string SwaySession::Message(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"swaymsg"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunWith(argv, environment_);
}

bool SwaySession::HasWindow(const std::string& name) const {
    std::string tree = Message({"-t", "get_tree"});
    return tree.find("\"app_id\": \"" + name + "\"") != std::string::npos ||
           tree.find("\"name\": \"" + name + "\"") != std::string::npos;
}

namespace {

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

std::string SwaySession::FocusedWindow() const {
    return FocusedIn(nlohmann::json::parse(Message({"-t", "get_tree"}), nullptr, false));
}

bool SwaySession::Focus(const std::string& name) const {
    return WaitUntil(
        [&] {
            if (FocusedWindow() == name)
                return true;
            Message({"[app_id=\"^" + name + "$\"]", "focus"});
            Message({"[title=\"^" + name + "$\"]", "focus"});
            return false;
        },
        10);
}

bool SwaySession::Type(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"wtype", "-s", "60"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int status = -1;
    RunWith(argv, environment_, &status);
    return status == 0;
}
