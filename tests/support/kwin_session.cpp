#include "tests/support/kwin_session.h"
#include "tests/support/child_process.h"
#include "tests/support/compositor_user.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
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

// One call on the session's bus, its answer read by read (nullptr: none wanted); false
// when the call fails.
bool Call(const std::string& address, const char* destination, const std::string& path,
          const char* interface, const char* member,
          const std::function<int(sd_bus_message*)>& write,
          const std::function<int(sd_bus_message*)>& read) {
    sd_bus* bus = nullptr;
    sd_bus_message *call = nullptr, *reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = sd_bus_new(&bus);
    if (result >= 0)
        result = sd_bus_set_address(bus, address.c_str());
    if (result >= 0)
        result = sd_bus_set_bus_client(bus, 1);
    if (result >= 0)
        result = sd_bus_start(bus);
    if (result >= 0)
        result = sd_bus_message_new_method_call(bus, &call, destination, path.c_str(), interface,
                                                member);
    if (result >= 0 && write)
        result = write(call);
    if (result >= 0)
        result = sd_bus_call(bus, call, 5'000'000, &error, &reply);
    if (result >= 0 && read)
        result = read(reply);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return result >= 0;
}

std::vector<std::string> ReadStrings(sd_bus_message* reply, char type) {
    std::vector<std::string> strings;
    if (sd_bus_message_enter_container(reply, 'a', type == 'o' ? "o" : "s") <= 0)
        return strings;
    const char* text = nullptr;
    while (sd_bus_message_read_basic(reply, type, &text) > 0)
        strings.push_back(text);
    sd_bus_message_exit_container(reply);
    return strings;
}

// KWin with XWayland now and then sits out a SIGTERM for seconds: it is killed after a
// short while.
void End(std::unique_ptr<HostProcess>& process) {
    if (process && process->Running()) {
        SignalOwnChild(process->Pid(), SIGTERM);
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
    for (const char* program : {"kwin_wayland", "dbus-daemon", "setpriv", "xhost"})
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
    environment_ = {{"WAYLAND_DISPLAY", kSocketName},       {"XDG_RUNTIME_DIR", runtime_},
                    {"DBUS_SESSION_BUS_ADDRESS", address_}, {"XDG_SESSION_TYPE", "wayland"},
                    {"XDG_CURRENT_DESKTOP", "KDE"},         {"SWAYSOCK", ""}};
    if (xwayland)
        environment_["DISPLAY"] = ReadFileBytes(runtime_ + "/ready")
                                      .substr(0, ReadFileBytes(runtime_ + "/ready").find('\n'));
    // The back end first: the front end asks it for its interfaces as it starts.
    return StartPortal(kBackendName, "backend", why, &backend_) &&
           StartPortal(kPortalName, "portal", why, &portal_);
}

bool KWinSession::StartBus(std::string* why) {
    fs::create_directories(own_ + "/bus");
    if (!bus_.Start(own_ + "/bus", why, PrivateSessionBus::Rules::Closed))
        return false;
    address_ = bus_.Address();
    return true;
}

bool KWinSession::StartKWin(bool xwayland, std::string* why) {
    std::string kwin = CopyFor(FindOnPath("kwin_wayland"), own_);
    std::string script = own_ + "/ready.sh";
    WriteFileBytes(script, ReadyScript(runtime_));
    chmod(script.c_str(), 0755);
    std::vector<std::string> argv = {"env",
                                     "-i",
                                     "PATH=/usr/local/bin:/usr/bin:/bin",
                                     "HOME=" + runtime_,
                                     "XDG_RUNTIME_DIR=" + runtime_,
                                     "DBUS_SESSION_BUS_ADDRESS=" + address_,
                                     "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                                     "XDG_CURRENT_DESKTOP=KDE",
                                     "KWIN_COMPOSE=Q",
                                     kwin,
                                     "--virtual",
                                     "--no-lockscreen",
                                     "--socket",
                                     kSocketName};
    if (xwayland)
        argv.push_back("--xwayland");
    argv.push_back(script);
    fs::create_directories(own_ + "/kwin-log");
    kwin_ =
        std::make_unique<HostProcess>(AsCompositorUser(argv), Environment{}, own_ + "/kwin-log");
    bool ready =
        WaitUntilTrue([&] { return FileExists(runtime_ + "/ready") || !kwin_->Running(); }, 30) &&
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
    bool there =
        WaitUntilTrue([&] { return !(*process)->Running() || NameHasOwner(serviceName); }, 30);
    if (!there || !(*process)->Running()) {
        *why = serviceName + " did not come up; it said:\n" + (*process)->Errors();
        return false;
    }
    return true;
}

bool KWinSession::NameHasOwner(const std::string& name) const {
    int owned = 0;
    Call(
        address_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner",
        [&](sd_bus_message* call) { return sd_bus_message_append(call, "s", name.c_str()); },
        [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &owned); });
    return owned != 0;
}

bool KWinSession::Keys(const std::vector<std::string>& steps) const {
    std::vector<std::string> argv = {"env", "XDG_RUNTIME_DIR=" + runtime_,
                                     std::string("WAYLAND_DISPLAY=") + kSocketName, keys_};
    argv.insert(argv.end(), steps.begin(), steps.end());
    // KWin hands its fake input only to its own user's clients.
    ProgramRun run = RunProgram(AsCompositorUser(argv), {}, 60);
    if (run.status != 0)
        std::fprintf(stderr, "tolvex-kwin-keys: %s", run.err.c_str());
    return run.status == 0;
}

std::vector<std::string> KWinSession::ShortcutComponents() const {
    std::vector<std::string> names;
    Call(address_, "org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents",
         nullptr, [&](sd_bus_message* reply) {
             for (const std::string& path : ReadStrings(reply, 'o'))
                 names.push_back(path.substr(path.rfind('/') + 1));
             return 0;
         });
    return names;
}

std::vector<std::string> KWinSession::ActiveShortcuts(const std::string& component) const {
    std::string path = "/component/" + component;
    const char* interface = "org.kde.kglobalaccel.Component";
    int active = 0;
    std::vector<std::string> names;
    Call(address_, "org.kde.kglobalaccel", path, interface, "isActive", nullptr,
         [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &active); });
    if (active)
        Call(address_, "org.kde.kglobalaccel", path, interface, "shortcutNames", nullptr,
             [&](sd_bus_message* reply) {
                 names = ReadStrings(reply, 's');
                 return 0;
             });
    return names;
}

void KWinSession::KillPortal() {
    if (portal_ && portal_->Running()) {
        SignalOwnChild(portal_->Pid(), SIGKILL);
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
