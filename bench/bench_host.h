// A host for measurements: its own settings folder whose button 1 of panel 1 runs
// tolvex-stamp, its script on a pipe so that clicks enter as a display's input, and the
// stamps on a pipe that this side holds open, so that waiting for one takes no processor
// time from the host.
#pragma once

#include "bench/bench_settings.h"
#include "platform/control/control.h"
#include "resources/panbar.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

inline const std::string BIN = TOLVEX_BIN_DIR;

inline double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Our environment with the changes (an empty value unsets).
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty())
            entries.push_back(name + "=" + value);
    return entries;
}

inline pid_t Spawn(std::vector<std::string> argv, int input = -1,
                   const std::map<std::string, std::string>& changes = {}) {
    std::vector<char*> args, envp;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = EnvironmentWith(changes);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class Host {
  public:
    // The host's environment gets the changes beside its own folder, display and socket;
    // `buttons` are the keys of panel 1's buttons after the first (ButtonLines).
    explicit Host(const std::string& display = "headless",
                  std::map<std::string, std::string> changes = {},
                  const std::string& buttons = "") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvex-bench-host-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        std::string stamps = root_ + "/stamps";
        socket_ = root_ + "/control";
        if (mkfifo(stamps.c_str(), 0600) != 0 || (stamps_ = open(stamps.c_str(), O_RDWR)) < 0)
            std::abort();
        std::ofstream(root_ + "/" SETTINGS_FILE)
            << "[" << SYSTEM_SECTION << "]\n"
            << PANEL_COUNT_KEY.name << "=2\n[" << PanelSection(1) << "]\n"
            << PANEL_NAME_KEY.name << "=Bench\n"
            << ButtonLines(1, "Stamp", BIN + "/tolvex-stamp", stamps, 3) << buttons << "["
            << PanelSection(2) << "]\n"
            << PANEL_NAME_KEY.name << "=Two\n";
        std::string table(TABLE_FILE_BYTES, '\0');
        table[0] = 2;
        std::ofstream(root_ + "/" TABLE_FILE, std::ios::binary) << table;
        changes["TOLVEX_WINDIR"] = root_;
        changes["TOLVEX_DISPLAY"] = display;
        changes["TOLVEX_SOCKET"] = socket_;
        changes["TOLVEX_EXEC_LOG"] = "";
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            std::abort();
        pid_ = Spawn({BIN + "/tolvex-host", "--script", "-"}, ends[0], changes);
        close(ends[0]);
        script_ = ends[1];
        for (int i = 0; i < 500 && !std::filesystem::exists(socket_); ++i)
            usleep(10 * 1000);
    }
    ~Host() {
        close(script_);
        close(stamps_);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(root_);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    bool Ready() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    const std::string& Socket() const { return socket_; }
    pid_t Pid() const { return pid_; }

    // A click on button 1 to 12 of the panel shown.
    void Click(int button = 1) const {
        std::string line = "click PANBAR " + std::to_string(BUTTON_NUMBER_BASE + button) + "\n";
        if (write(script_, line.data(), line.size()) < 0)
            std::abort();
    }

    // One request line and its reply line, over a connection of its own; a request the
    // host would refuse gets the refusal it would send.
    std::optional<std::string> Ask(const std::string& request) const {
        std::string error;
        std::optional<control::Request> parsed = control::ParseRequest(request, &error);
        if (!parsed)
            return control::ErrorReply(error);
        std::optional<control::Reply> reply = control::Ask(socket_, *parsed, &error);
        if (!reply)
            return std::nullopt;
        if (!reply->ok)
            return control::ErrorReply(reply->items.empty() ? "" : reply->items[0]);
        return control::OkReply(reply->items);
    }

    // Waits for the next stamp and hands back the time it noted.
    double NextStamp() const {
        std::string line;
        char c;
        while (read(stamps_, &c, 1) == 1 && c != '\n')
            line += c;
        return std::atof(line.c_str());
    }

  private:
    std::string root_, socket_;
    int stamps_ = -1;
    pid_t pid_ = -1;
    int script_ = -1;
};

// Whether the host is up; if not, the benchmark is skipped and says why.
inline bool ReadyOrSkipped(const Host& host, benchmark::State& state) {
    if (!host.Ready())
        state.SkipWithError("the host did not start");
    return host.Ready();
}

} // namespace bench
