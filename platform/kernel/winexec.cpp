// WinExec: starts a program straight from its command line, never through a shell.
#include "platform/kernel/winexec.h"
#include "platform/kernel/child_reaper.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/windows_directory.h"
#include "platform/win16.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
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

void AppendToLog(const char* commandLine) {
    const char* log = getenv("TOLVEX_EXEC_LOG");
    if (!log || !*log)
        return;
    std::string path = tolvex::FromStartDirectory(log);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string line = std::string(commandLine) + "\n";
    ssize_t ignored = write(fd, line.data(), line.size()); // one write: lines never interleave
    (void)ignored;
    close(fd);
}

// 0 when path names a program we may run, else the WinExec error.
UINT Runnable(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? kFileNotFound : errno == ENOTDIR ? kPathNotFound : kAccessDenied;
    if (!S_ISREG(info.st_mode))
        return kAccessDenied;
    return access(path.c_str(), X_OK) == 0 ? 0 : kAccessDenied;
}

std::optional<std::string> SearchPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (Runnable(candidate) == 0)
            return candidate;
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return std::nullopt;
}

// The host path of the program a command line names, or the error to report.
UINT FindProgram(const std::string& word, std::string* program) {
    std::string name = word;
    if (IsDriveQualified(word)) {
        std::optional<std::string> host = tolvex::DosToHostPath(word);
        if (!host)
            return kPathNotFound;
        name = *host;
    } else {
        for (char& c : name)
            c = c == '\\' ? '/' : c;
    }
    if (name.find('/') != std::string::npos) {
        *program = name;
        return Runnable(name);
    }
    std::optional<std::string> found = SearchPath(name);
    if (!found)
        return kFileNotFound;
    *program = *found;
    return 0;
}

UINT SpawnError(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOEXEC: return kInvalidProgram;
    case ENOMEM:
    case EAGAIN: return kOutOfMemory;
    default: return kAccessDenied;
    }
}

UINT Spawn(const std::string& program, const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (int error = tolvex::StartReapedChild(program.c_str(), argv.data(), environ, &child))
        return SpawnError(error);
    return UINT(32 + child % (0x10000 - 32));
}

} // namespace

extern "C" UINT WinExec(LPCSTR commandLine, UINT /*show*/) {
    if (!commandLine)
        return kFileNotFound;
    AppendToLog(commandLine);
    std::vector<std::string> words = tolvex::SplitWords(commandLine);
    if (words.empty())
        return kFileNotFound;
    std::string program;
    if (UINT error = FindProgram(words[0], &program))
        return error;
    if (IsDriveQualified(words[0]))
        words[0] = program;
    for (size_t i = 1; i < words.size(); ++i)
        if (IsDriveQualified(words[i]))
            if (std::optional<std::string> host = tolvex::DosToHostPath(words[i]))
                words[i] = *host;
    return Spawn(program, words);
}
