#include "tests/support/kwin_session.h"
#include "tests/support/child_process.h"
#include "tests/support/compositor_user.h"
#include "tests/support/file_bytes.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kSocketName[] = "wayland-tolvex";
constexpr char kBackendName[] = "org.freedesktop.impl.portal.desktop.kde";
constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";

// Where a D-Bus service's program lives (the portals are not on PATH): the Exec line of
// its service file.
std::string ServiceProgram(const std::string& serviceName) {
    std::string text = ReadFileBytes("/usr/share/dbus-1/services/" + serviceName + ".service");
    for (const std::string& line : SplitLines(text))
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5, line.find(' ') == std::string::npos ? std::string::npos
                                                                      : line.find(' ') - 5);
    return "";
}

// KWin runs it once the Wayland socket (and XWayland) are up; it names XWayland's display,
// and lets the test's own X clients in when the test is root.
std::string ReadyScript(const std::string& runtime) {
    std::string letIn = geteuid() == 0 ? "[ -z \"$DISPLAY\" ] || xhost +si:localuser:root\n" : "";
    return "#!/bin/sh\n" + letIn + "echo \"$DISPLAY\" > " + runtime + "/ready.tmp\nmv " + runtime +
           "/ready.tmp " + runtime + "/ready\n";
}

// A copy of the program that the compositor's user may run, without the file capabilities
// of the installed one (a copy keeps no extended attributes).
std::string CopyFor(const std::string& program, const std::string& folder) {
    std::string copy = folder + "/" + fs::path(program).filename().string();
    std::error_code error;
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing, error);
    chmod(copy.c_str(), 0755);
    return error ? "" : copy;
}

// The quoted strings of busctl's answer, in order.
std::vector<std::string> QuotedWords(const std::string& text) {
    std::vector<std::string> words;
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
        size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        words.push_back(text.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return words;
}

// KWin with XWayland now and then sits out a SIGTERM for seconds: it is killed after a
// short while.
void End(std::unique_ptr<HostProcess>& process) {
    if (process && process->Running()) {
        kill(process->Pid(), SIGTERM);
        process->Wait(2);
    }
    process.reset();
}

} // namespace

std::string KWinSession::MissingPrograms() {
    std::string missing;
    auto lacks = [&](const std::string& name, bool found) {
        if (!found)
            missing += (missing.empty() ? "" : ", ") + name;
    };
    for (const char* program : {"kwin_wayland", "dbus-daemon", "busctl", "setpriv", "xhost"})
        lacks(program, !FindOnPath(program).empty());
    for (const char* service : {kBackendName, kPortalName})
        lacks(service, access(ServiceProgram(service).c_str(), X_OK) == 0);
    lacks("tolvex-kwin-keys", access(BinPath("tolvex-kwin-keys").c_str(), X_OK) == 0);
    return missing;
}

KWinSession::~KWinSession() {
    Stop();
}

bool KWinSession::Start(bool xwayland, std::string* why) {
    runtime_ = MakeTemporaryDirectory("tolvex-kwin");
    chmod(runtime_.c_str(), 0700);
    GiveToCompositorUser(runtime_);
    own_ = runtime_ + ".own";
    fs::create_directories(own_ + "/home");
    // The compositor's user reaches the copies even where the build lies in a folder
    // only the test's user may enter.
    chmod(own_.c_str(), 0755);
    keys_ = CopyFor(BinPath("tolvex-kwin-keys"), own_);
    if (!StartBus(why) || !StartKWin(xwayland, why))
        return false;
    environment_ = {{"WAYLAND_DISPLAY", kSocketName},
                    {"XDG_RUNTIME_DIR", runtime_},
                    {"DBUS_SESSION_BUS_ADDRESS", address_},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"XDG_CURRENT_DESKTOP", "KDE"},
                    {"SWAYSOCK", ""}};
    if (xwayland)
        environment_["DISPLAY"] = ReadFileBytes(runtime_ + "/ready").substr(
            0, ReadFileBytes(runtime_ + "/ready").find('\n'));
    // The back end first: the front end asks it for its interfaces as it starts.
    return StartPortal(kBackendName, "backend", why, &backend_) &&
           StartPortal(kPortalName, "portal", why, &portal_);
}

bool KWinSession::StartBus(std::string* why) {
    fs::create_directories(own_ + "/bus");
    if (!bus_.Start(own_ + "/bus", why, true))
        return false;
    address_ = bus_.Address();
    return true;
}

bool KWinSession::StartKWin(bool xwayland, std::string* why) {
    std::string kwin = CopyFor(FindOnPath("kwin_wayland"), own_);
    std::string script = own_ + "/ready.sh";
    WriteFileBytes(script, ReadyScript(runtime_));
    chmod(script.c_str(), 0755);
    std::vector<std::string> argv = {
        "env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + runtime_,
        "XDG_RUNTIME_DIR=" + runtime_, "DBUS_SESSION_BUS_ADDRESS=" + address_,
        "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "XDG_CURRENT_DESKTOP=KDE", "KWIN_COMPOSE=Q",
        kwin, "--virtual", "--no-lockscreen", "--socket", kSocketName};
    if (xwayland)
        argv.push_back("--xwayland");
    argv.push_back(script);
    fs::create_directories(own_ + "/kwin-log");
    kwin_ = std::make_unique<HostProcess>(AsCompositorUser(argv), Environment{},
                                          own_ + "/kwin-log");
    bool ready = WaitUntilTrue([&] { return FileExists(runtime_ + "/ready") || !kwin_->Running(); },
                               30) &&
                 FileExists(runtime_ + "/ready");
    if (!ready)
        *why = "KWin did not come up; it said:\n" + kwin_->Errors();
    return ready;
}

bool KWinSession::StartPortal(const std::string& serviceName, const std::string& log,
                              std::string* why, std::unique_ptr<HostProcess>* process) {
    fs::create_directories(own_ + "/" + log);
    Environment environment = environment_;
    environment["HOME"] = own_ + "/home";
    environment["XDG_CONFIG_HOME"] = own_ + "/home/.config";
    environment["QT_QPA_PLATFORM"] = "wayland";
    *process = std::make_unique<HostProcess>(std::vector<std::string>{ServiceProgram(serviceName)},
                                             environment, own_ + "/" + log);
    bool there = WaitUntilTrue(
        [&] {
            return !(*process)->Running() ||
                   BusCall({"call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameHasOwner", "s", serviceName}) ==
                       "b true\n";
        },
        30);
    if (!there || !(*process)->Running()) {
        *why = serviceName + " did not come up; it said:\n" + (*process)->Errors();
        return false;
    }
    return true;
}

std::string KWinSession::BusCall(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {FindOnPath("busctl"), "--address=" + address_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, {}, 10).out;
}

bool KWinSession::Keys(const std::vector<std::string>& steps) const {
    std::vector<std::string> argv = {
        "env", "XDG_RUNTIME_DIR=" + runtime_, std::string("WAYLAND_DISPLAY=") + kSocketName,
        keys_};
    argv.insert(argv.end(), steps.begin(), steps.end());
    // KWin hands its fake input only to its own user's clients.
    ProgramRun run = RunProgram(AsCompositorUser(argv), {}, 60);
    if (run.status != 0)
        std::fprintf(stderr, "tolvex-kwin-keys: %s", run.err.c_str());
    return run.status == 0;
}

std::vector<std::string> KWinSession::ShortcutComponents() const {
    std::vector<std::string> names;
    for (const std::string& path : QuotedWords(BusCall(
             {"call", "org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents"})))
        names.push_back(path.substr(path.rfind('/') + 1));
    return names;
}

std::vector<std::string> KWinSession::ActiveShortcuts(const std::string& component) const {
    std::string path = "/component/" + component;
    const char* interface = "org.kde.kglobalaccel.Component";
    if (BusCall({"call", "org.kde.kglobalaccel", path, interface, "isActive"}) != "b true\n")
        return {};
    return QuotedWords(BusCall({"call", "org.kde.kglobalaccel", path, interface, "shortcutNames"}));
}

void KWinSession::KillPortal() {
    if (portal_ && portal_->Running()) {
        kill(portal_->Pid(), SIGKILL);
        portal_->Wait(5);
    }
}

std::string KWinSession::Log() const {
    std::string log;
    if (kwin_)
        log += "KWin:\n" + kwin_->Errors();
    if (backend_)
        log += "portal back end:\n" + backend_->Errors();
    if (portal_)
        log += "portal:\n" + portal_->Errors();
    return log;
}

void KWinSession::Stop() {
    End(portal_);
    End(backend_);
    End(kwin_);
    bus_.Stop();
    if (!runtime_.empty()) {
        RemoveDirectoryTree(runtime_);
        RemoveDirectoryTree(own_);
    }
    runtime_.clear();
    own_.clear();
}
