// Temporary file, fsync, rename, fsync of the directory.
#include "platform/kernel/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool CloseChecked() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// A dot, the name of target and ".tmp-": what every temporary file of target begins
// with, the writer's process id and a counter following.
std::string TemporaryPrefix(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return "." + base + ".tmp-";
}

std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(target) + "/" + TemporaryPrefix(target) + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

bool WriterIsGone(const std::string& name, size_t prefixLength) {
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + prefixLength, &end, 10);
    return end && *end == '-' && pid > 0 && pid != getpid() && kill(pid_t(pid), 0) != 0 &&
           errno == ESRCH;
}

// A writer killed between creating its temporary file and the rename leaves the file
// behind; once its process is gone nobody will finish it.
void RemoveAbandonedTemporaries(const std::string& target) {
    std::string directory = FolderOf(target);
    std::string prefix = TemporaryPrefix(target);
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0 && WriterIsGone(name, prefix.size()))
            unlink((directory + "/" + name).c_str());
    }
    closedir(dir);
}

} // namespace

std::string ReplacedPath(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, struct stat* written) {
    std::string target = ReplacedPath(path);
    std::string temporary = TemporaryName(target);
    Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return false;
    struct stat old;
    bool ok = (stat(target.c_str(), &old) != 0 || fchmod(file.get(), old.st_mode & 07777) == 0) &&
              WriteAll(file.get(), bytes) && fsync(file.get()) == 0 &&
              (!written || fstat(file.get(), written) == 0) && file.CloseChecked() &&
              rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    Descriptor directory(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        fsync(directory.get());
    RemoveAbandonedTemporaries(target);
    return true;
}

} // namespace tolvex
