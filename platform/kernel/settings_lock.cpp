// flock on the lock file, counted per process so that nested holders share one descriptor
// (a flock taken twice by one process through two descriptors would wait for itself).
#include "platform/kernel/settings_lock.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/plain_file.h"
#include "settings/settings_schema.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tolvex {
namespace {

using Clock = std::chrono::steady_clock;

struct FolderLock {
    int fd = -1;
    int holders = 0;
    bool stuck = false; // the last wait for it timed out
};

// Never destroyed: the flush at exit runs after static objects are gone.
std::map<std::string, FolderLock>& folderLocks() {
    static auto* locks = new std::map<std::string, FolderLock>;
    return *locks;
}

// A whole number of milliseconds, up to a day; anything else keeps the default.
int WaitFromEnvironment() {
    const char* text = std::getenv("TOLVEX_LOCK_WAIT_MS");
    if (!text || !*text)
        return kSettingsLockWaitMs;
    char* end = nullptr;
    errno = 0;
    long ms = std::strtol(text, &end, 10);
    return *end == 0 && errno == 0 && ms >= 0 && ms <= 86400000 ? int(ms) : kSettingsLockWaitMs;
}

int& waitMs() {
    static int ms = WaitFromEnvironment();
    return ms;
}

constexpr size_t kCountBytes = 21; // twenty digits and a line end

uint64_t ReadCount(int fd) {
    char text[kCountBytes + 1] = {};
    ssize_t got = pread(fd, text, kCountBytes, 0);
    return got > 0 ? std::strtoull(text, nullptr, 10) : 0;
}

// A lock file opened for writing when we may, else for reading: flock works on either. A
// link or a FIFO planted in its place is never opened: a write through the link would go to
// someone else's file, and a FIFO would never open.
int OpenLockFile(const std::string& path, std::string* why) {
    if (std::string problem = PlainFileProblem(path, Links::Refuse); !problem.empty()) {
        *why = problem;
        return -1;
    }
    int fd = OpenPlainFile(path, O_RDWR | O_CREAT, Links::Refuse, why);
    return fd >= 0 ? fd : OpenPlainFile(path, O_RDONLY, Links::Refuse, why);
}

bool SameFile(int fd, const std::string& path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock on an open lock file, or tells why not. A lock file removed or replaced
// while we waited is not the lock any more: it is opened anew.
enum class Attempt { Locked, Busy, Failed };

Attempt TryLock(const std::string& path, int& fd, std::string* why) {
    for (;;) {
        if (fd < 0 && (fd = OpenLockFile(path, why)) < 0)
            return Attempt::Failed;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR)
                return Attempt::Busy;
            *why = std::strerror(errno);
            return Attempt::Failed;
        }
        if (SameFile(fd, path))
            return Attempt::Locked;
        close(fd);
        fd = -1;
    }
}

std::string Seconds(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

} // namespace

std::string SettingsLockPath(const std::string& folder) {
    return folder + "/" SETTINGS_LOCK_FILE;
}

SettingsLock::SettingsLock(const std::string& folder, bool patient) : folder_(folder) {
    FolderLock& lock = folderLocks()[folder];
    if (lock.holders > 0) {
        ++lock.holders;
        held_ = true;
        return;
    }
    std::string path = SettingsLockPath(folder);
    int wait = lock.stuck && !patient ? 0 : waitMs();
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait);
    auto pause = std::chrono::microseconds(200);
    // The lock file stays open while we wait, which is how a watcher can tell a waiting
    // writer from one that has not come yet.
    int fd = -1;
    for (;;) {
        std::string why;
        Attempt attempt = TryLock(path, fd, &why);
        if (attempt == Attempt::Locked)
            break;
        if (attempt == Attempt::Failed || Clock::now() >= deadline) {
            if (attempt == Attempt::Failed)
                problem_ = "cannot lock " + path + ": " + why;
            else
                problem_ = "the settings lock " + path + " is held by another writer" +
                           (wait ? " (waited " + Seconds(wait) + ")" : " (still)");
            timedOut_ = attempt == Attempt::Busy && wait > 0;
            lock.stuck = lock.stuck || attempt == Attempt::Busy;
            if (fd >= 0)
                close(fd);
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    lock.fd = fd;
    lock.holders = 1;
    lock.stuck = false;
    held_ = true;
}

SettingsLock::~SettingsLock() {
    if (!held_)
        return;
    FolderLock& lock = folderLocks()[folder_];
    if (--lock.holders > 0)
        return;
    flock(lock.fd, LOCK_UN);
    close(lock.fd);
    lock.fd = -1;
}

uint64_t SettingsLock::Writes() const {
    return held_ ? ReadCount(folderLocks()[folder_].fd) : 0;
}

uint64_t SettingsLock::CountWrite() {
    uint64_t count = Writes() + 1;
    char text[kCountBytes + 1];
    std::snprintf(text, sizeof text, "%020llu\n", static_cast<unsigned long long>(count));
    // A lock file we may only read keeps its count; the identity check still holds then.
    if (held_ && pwrite(folderLocks()[folder_].fd, text, kCountBytes, 0) != ssize_t(kCountBytes))
        return Writes();
    return count;
}

uint64_t SettingsWritesUnlocked(const std::string& folder) {
    int fd = OpenPlainFile(SettingsLockPath(folder), O_RDONLY, Links::Refuse, nullptr);
    if (fd < 0)
        return 0;
    uint64_t count = ReadCount(fd);
    close(fd);
    return count;
}

void SetSettingsLockWaitForTests(int milliseconds) {
    waitMs() = milliseconds;
}

} // namespace tolvex
