#include "tests/hardening/hardening_support.h"

#include "platform/user/reset.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uid_t NOBODY = 65534;

void PrepareChild(const ChildOptions& options, int inputFd, int outputFd) {
    dup2(inputFd, 0);
    dup2(outputFd, 1);
    dup2(outputFd, 2);
    for (const auto& [name, value] : options.env) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (options.fullDisk) {
        setenv("LD_PRELOAD", BinPath("tolvex-enospc.so").c_str(), 1);
        // A sanitizer build wants its runtime first; the shim only forwards to it.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
        _exit(126);
    }
    if (options.dropPrivileges && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
            _exit(126);
        }
    }
}

std::string DrainWithTimeout(int fd, pid_t pid, int timeoutSeconds, bool* killed) {
    std::string output;
    *killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            *killed = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(std::min<long long>(left, 1000))) <= 0) {
            continue;
        }
        char chunk[65536];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        output.append(chunk, size_t(n));
    }
    return output;
}

} // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::string inputPath = std::filesystem::temp_directory_path() / "tolvex-input-XXXXXX";
    int inputFd = mkstemp(inputPath.data());
    EXPECT_GE(inputFd, 0);
    EXPECT_EQ(write(inputFd, options.input.data(), options.input.size()),
              ssize_t(options.input.size()));
    lseek(inputFd, 0, SEEK_SET);
    unlink(inputPath.c_str());
    int pipeFds[2];
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    pid_t pid = fork();
    if (pid == 0) {
        PrepareChild(options, inputFd, pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(inputFd);
    close(pipeFds[1]);
    ChildResult result;
    bool killed = false;
    result.output = DrainWithTimeout(pipeFds[0], pid, options.timeoutSeconds, &killed);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (killed) {
        result.output += "\n[killed after " + std::to_string(options.timeoutSeconds) + " s]";
    }
    return result;
}

pid_t StartChildRole(const std::string& role, const std::map<std::string, std::string>& env) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        setenv("TOLVEX_HARDENING_ROLE", role.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        execl("/proc/self/exe", "test-hardening", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::string BinPath(const std::string& name) {
    return std::string(TOLVEX_BIN_DIR) + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string TableFileBytes(uint16_t count, const std::vector<TableEntry>& entries, size_t size) {
    std::string bytes(std::max<size_t>(size, 7202), '\0');
    auto put = [&](size_t at, uint16_t word) {
        bytes[at] = char(word & 0xFF);
        bytes[at + 1] = char(word >> 8);
    };
    put(0, count);
    for (const TableEntry& e : entries) {
        size_t at = 2 + size_t(e.panel * 12 + e.button) * 6;
        put(at, e.enabled);
        put(at + 2, e.key);
        put(at + 4, e.modifiers);
    }
    bytes.resize(size);
    return bytes;
}

std::string SettingsText(int count, const std::vector<TableEntry>& hotkeys) {
    std::ostringstream text;
    text << "[butsys]\nusenum=" << count << "\n";
    for (int p = 1; p <= count; ++p) {
        text << "\n[user" << p << "]\npanel=Panel " << p << "\n";
        for (int n = 1; n <= 12; ++n) {
            text << "button" << n << "=L" << p << "." << n << "\ncmd" << n << "=prog" << p << "."
                 << n << "\narg" << n << "=none\nsarg" << n << "=0\n";
            for (const TableEntry& e : hotkeys) {
                if (e.panel == p && e.button == n - 1) {
                    text << "bhotkey" << n << "=" << e.enabled << "\nhotkey" << n << "=" << e.key
                         << "\nmodkey" << n << "=" << e.modifiers << "\n";
                }
            }
        }
    }
    return text.str();
}

void HardeningTest::SetUp() {
    std::string pattern = std::filesystem::temp_directory_path() / "tolvex-hardening-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    chmod(root_.c_str(), 0755); // a child without privileges must reach the files
    windir_ = root_ + "/windows";
    execLog_ = root_ + "/exec.log";
    ASSERT_EQ(mkdir(windir_.c_str(), 0777), 0);
    chmod(windir_.c_str(), 0777);
    setenv("TOLVEX_WINDIR", windir_.c_str(), 1);
    unsetenv("TOLVEX_EXEC_LOG");
    unsetenv("TOLVEX_DRIVES");
}

void HardeningTest::TearDown() {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    std::error_code ignored;
    std::filesystem::permissions(windir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
}

// A child without privileges may not reach the build folder (a home directory, say): it
// runs a copy of the host and its libraries from the test's own folder.
std::string HardeningTest::HostFor(ChildOptions& options) {
    if (!options.dropPrivileges || geteuid() != 0) {
        return BinPath("tolvex-host");
    }
    std::string bin = root_ + "/bin";
    std::filesystem::create_directories(bin);
    chmod(bin.c_str(), 0755);
    for (const char* name : {"tolvex-host", "libtolvex-platform.so", "libtolvex.so"}) {
        std::filesystem::copy_file(BinPath(name), bin + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        chmod((bin + "/" + name).c_str(), 0755);
    }
    options.env["LD_LIBRARY_PATH"] = bin;
    return bin + "/tolvex-host";
}

ChildResult HardeningTest::RunHost(const std::string& script, ChildOptions options,
                                   const std::vector<std::string>& extra) {
    std::string scriptPath = root_ + "/script.txt";
    WriteBytes(scriptPath, script);
    chmod(scriptPath.c_str(), 0644);
    std::vector<std::string> argv = {HostFor(options), "--display", "headless", "--windir", windir_,
                                     "--exec-log",     execLog_,    "--script", scriptPath};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (options.directory.empty()) {
        options.directory = root_;
    }
    return RunChild(argv, options);
}

void HardeningTest::StartLibraryHere() {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    HINSTANCE instance = LoadLibrary("TOLVEX");
    ASSERT_GE(instance, 32);
    BUTIN(0, 0);
}

std::string FullSettingsText(int count, const std::vector<TableEntry>& hotkeys) {
    std::vector<TableEntry> all;
    for (int p = 1; p <= count; ++p) {
        for (int b = 0; b < 12; ++b) {
            TableEntry entry{p, b, 0, 0, 0};
            for (const TableEntry& given : hotkeys) {
                if (given.panel == p && given.button == b) {
                    entry = given;
                }
            }
            all.push_back(entry);
        }
    }
    return SettingsText(count, all);
}

InteractiveHost::InteractiveHost(const std::string& windir, const std::string& execLog,
                                 const std::string& directory) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        std::string host = BinPath("tolvex-host");
        execl(host.c_str(), host.c_str(), "--display", "headless", "--windir", windir.c_str(),
              "--exec-log", execLog.c_str(), "--script", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_fd_ = out[0];
}

InteractiveHost::~InteractiveHost() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (output_fd_ >= 0) {
        close(output_fd_);
    }
}

void InteractiveHost::Send(const std::string& lines) {
    EXPECT_EQ(write(input_, lines.data(), lines.size()), ssize_t(lines.size()));
}

bool InteractiveHost::WaitFor(const std::string& text, int count, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    auto occurrences = [&] {
        int found = 0;
        for (size_t at = output_.find(text); at != std::string::npos;
             at = output_.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    while (occurrences() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd p{output_fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char chunk[65536];
        ssize_t n = read(output_fd_, chunk, sizeof chunk);
        if (n <= 0) {
            return occurrences() >= count;
        }
        output_.append(chunk, size_t(n));
    }
    return true;
}

ChildResult InteractiveHost::Finish() {
    close(input_);
    input_ = -1;
    ChildResult result;
    bool killed = false;
    result.output = output_ + DrainWithTimeout(output_fd_, pid_, 60, &killed);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}
