// WinExec: starts a program straight from its command line, never through a shell.
#include "platform/kernel/winexec.h"
#include "platform/kernel/child_reaper.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/plain_file.h"
#include "platform/kernel/platform_settings.h"
#include "platform/kernel/program_start.h"
#include "platform/kernel/start_failure.h"
#include "platform/kernel/windows_directory.h"
#include "platform/win16.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Windows 3.x WinExec results below 32.
constexpr UINT kOutOfMemory = 0;
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kAccessDenied = 5;
constexpr UINT kInvalidProgram = 11;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Splits at blanks; double quotes group blanks into a word and are dropped.
std::vector<std::string> tolvex::SplitWords(const char* line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(*p) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

namespace {

bool IsDriveQualified(const std::string& word) {
    return word.size() >= 2 && word[1] == ':' &&
           ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
}

// A log that cannot be written is said once, until a line reaches it again. A FIFO or a
// device in its place is refused before it is opened: it could block the bar for good.
void AppendToLog(const char* commandLine) {
    static bool told = false;
    std::optional<std::string> log = tolvex::PlatformSettingValue(tolvex::PlatformSetting::ExecLog);
    if (!log || log->empty())
        return;
    std::string path = tolvex::FromStartDirectory(*log);
    std::string why;
    int fd = tolvex::OpenPlainFile(path, O_WRONLY | O_APPEND | O_CREAT, tolvex::Links::Follow, &why,
                                   0644);
    if (fd < 0) {
        if (!told)
            tolvex::Warn("the exec log %s: %s; nothing is written to it", path.c_str(),
                         why.c_str());
        told = true;
        return;
    }
    told = false;
    std::string line = std::string(commandLine) + "\n";
    ssize_t ignored = write(fd, line.data(), line.size()); // one write: lines never interleave
    (void)ignored;
    close(fd);
}

// The WinExec error for a file that cannot run, from why it cannot.
UINT ErrorOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? kFileNotFound : errno == ENOTDIR ? kPathNotFound : kAccessDenied;
    return kAccessDenied;
}

struct Found {
    UINT error = 0;     // 0 when found
    std::string path;   // the file that runs
    std::string reason; // why none runs
};

Found Unrunnable(const std::string& path, const std::string& reason) {
    return Found{ErrorOf(path), path, reason};
}

// The first runnable file of that name in PATH; else why not, naming a file of that name
// that cannot run, if there is one.
Found SearchPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::string unrunnable;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        std::string reason = tolvex::UnrunnableReason(candidate);
        if (reason.empty())
            return Found{0, candidate, ""};
        if (unrunnable.empty() && reason != "no such file")
            unrunnable = reason + " (" + candidate + ")";
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return Found{kFileNotFound, "", unrunnable.empty() ? "no such program on PATH" : unrunnable};
}

// The host path of the program a command line names, or the error to report and why.
Found FindProgram(const std::string& word) {
    std::string name = word;
    if (IsDriveQualified(word)) {
        std::optional<std::string> host = tolvex::DosToHostPath(word);
        if (!host)
            return Found{kPathNotFound, "", "its drive is not mapped (TOLVEX_DRIVES)"};
        name = *host;
    } else {
        for (char& c : name)
            c = c == '\\' ? '/' : c;
    }
    if (name.find('/') == std::string::npos)
        return SearchPath(name);
    std::string reason = tolvex::UnrunnableReason(name);
    return reason.empty() ? Found{0, name, ""} : Unrunnable(name, reason);
}

// Whether the command line, cut at one of its later blanks, names a file: an unquoted path
// with a blank in it.
bool BlankSplitsAPath(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    for (size_t end = line.find_first_of(" \t", first); end != std::string::npos;) {
        size_t next = line.find_first_not_of(" \t", end);
        if (next == std::string::npos)
            break;
        end = line.find_first_of(" \t", next);
        std::string candidate = line.substr(first, end == std::string::npos ? end : end - first);
        if (candidate.find('"') == std::string::npos) {
            Found found = FindProgram(candidate);
            if (!found.path.empty() && access(found.path.c_str(), F_OK) == 0)
                return true;
        }
    }
    return false;
}

UINT SpawnError(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOEXEC: return kInvalidProgram;
    case ENOMEM:
    case EAGAIN:
    case EMFILE: // no descriptor left to watch the child with
    case ENFILE: return kOutOfMemory;
    default: return kAccessDenied;
    }
}

// Ours, with what the watchers added in place of an entry of the same name.
std::vector<char*> ChildEnvironment(const std::vector<std::string>& added) {
    std::vector<char*> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view name(*entry, std::strcspn(*entry, "="));
        bool replaced = false;
        for (const std::string& extra : added)
            replaced = replaced || (extra.size() > name.size() && extra[name.size()] == '=' &&
                                    extra.compare(0, name.size(), name) == 0);
        if (!replaced)
            entries.push_back(*entry);
    }
    for (const std::string& extra : added)
        entries.push_back(const_cast<char*>(extra.c_str()));
    entries.push_back(nullptr);
    return entries;
}

// A failed exec is reported through the start's result (the child runs in a vfork), so
// the reason is known here, in the parent.
UINT Spawn(tolvex::ProgramStart& start, const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment = ChildEnvironment(start.environment);
    pid_t child = 0;
    if (int error =
            tolvex::StartReapedChild(start.path.c_str(), argv.data(), environment.data(), &child)) {
        start.failure = tolvex::StartErrorReason(error, start.path);
        return SpawnError(error);
    }
    start.pid = child;
    return UINT(32 + child % (0x10000 - 32));
}

UINT Start(tolvex::ProgramStart& start) {
    std::vector<std::string> words = tolvex::SplitWords(start.commandLine.c_str());
    if (words.empty()) {
        start.failure = "the command line names no program";
        return kFileNotFound;
    }
    start.program = words[0];
    Found found = FindProgram(words[0]);
    if (found.error) {
        start.failure = found.reason;
        if (found.reason == "no such file" || found.reason == "no such program on PATH")
            if (BlankSplitsAPath(start.commandLine))
                start.failure += " (a path with blanks needs double quotes)";
        return found.error;
    }
    start.path = found.path;
    if (IsDriveQualified(words[0]))
        words[0] = found.path;
    for (size_t i = 1; i < words.size(); ++i)
        if (IsDriveQualified(words[i]))
            if (std::optional<std::string> host = tolvex::DosToHostPath(words[i]))
                words[i] = *host;
    tolvex::PrepareStart(start);
    return Spawn(start, words);
}

} // namespace

extern "C" UINT WinExec(LPCSTR commandLine, UINT /*show*/) {
    if (!commandLine)
        return kFileNotFound;
    AppendToLog(commandLine);
    tolvex::ProgramStart& start = tolvex::BeginStart(commandLine);
    UINT result = Start(start);
    tolvex::FinishStart(start);
    return result;
}
