// Temporary file, fsync, rename (or exchange), fsync of the directory.
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/path_names.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {
namespace {

// Owns one file descriptor and closes it at the end of the scope. Copying is barred because two
// owners would close the same number twice. A negative number stands for a failed open and is left
// alone.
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
    // Gives up the number before closing, so the destructor cannot close it again, even after a
    // failed close; by then the number may belong to another file. Some file systems report a
    // write error only at close, hence the result.
    bool CloseChecked() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

// One write may take only part of the bytes, so the rest is offered again. Empty input succeeds
// without a call.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, or the loop could run forever without progress.
        if (written <= 0)
            return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// A dot, the name of target and ".tmp-": what every temporary file of target begins
// with, the writer's process id and a counter following.
std::string TemporaryPrefix(const std::string& target) {
    return "." + FileNameOf(target) + ".tmp-";
}

// The file lies in the target's own folder because rename cannot cross file systems. The process
// id keeps processes apart and the counter keeps calls within one apart: process 42 first writes
// b.ini as .b.ini.tmp-42-0.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(target) + "/" + TemporaryPrefix(target) + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

// Reads the process id after the prefix, 42 in .b.ini.tmp-42-0. Signal 0 only tests for the
// process; ESRCH means there is none, while EPERM means it runs under another user, so its file
// stays. This process's own files are never judged abandoned.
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

// A rename survives a power loss only once the folder is synced as well. A failure is ignored, as
// the new file is already in place.
void SyncFolderOf(const std::string& target) {
    Descriptor directory(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        fsync(directory.get());
}

// The temporary file written whole and synced, its status in written.
int WriteReplacement(const std::string& target, std::string_view bytes, std::string* name,
                     struct stat* written) {
    Descriptor file(CreateReplacement(target, name));
    if (file.get() < 0)
        return -1;
    struct stat ignored;
    // The status is taken while the descriptor is still open, and after the last write, so its
    // size and time are those of the finished file.
    if (WriteAll(file.get(), bytes) && fsync(file.get()) == 0 &&
        fstat(file.get(), written ? written : &ignored) == 0 && file.CloseChecked())
        return 0;
    // unlink may overwrite errno, and the caller should see the first failure.
    int error = errno;
    unlink(name->c_str());
    errno = error;
    return -1;
}

bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

Replacement Discard(const std::string& temporary, Replacement result) {
    int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return result;
}

// After an exchange swapped out a file other than the one expected: that file goes back in
// place. Should yet another writer have renamed its file in meanwhile, the newest of the
// two files is the one left there.
Replacement PutBack(const std::string& temporary, const std::string& target,
                    const struct stat& written) {
    // The temporary name holds another writer's file at this point, so a failure here does not
    // delete it.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        return Replacement::Failed;
    // If our own file came back, the target holds the other writer's file again and ours can go.
    // Otherwise a still newer file was swapped out, and the rename below returns it to the target.
    if (CurrentIdentity(temporary) == IdentityOf(written))
        return Discard(temporary, Replacement::Changed);
    return rename(temporary.c_str(), target.c_str()) == 0 ? Replacement::Changed
                                                          : Replacement::Failed;
}

Replacement SwapIn(const std::string& temporary, const std::string& target,
                   const FileIdentity& expected, const struct stat& written) {
    if (CurrentIdentity(target) != expected)
        return Discard(temporary, Replacement::Changed);
    // An expected file is exchanged rather than overwritten, so that what was really replaced can
    // be checked afterwards. Where none was expected, the rename must fail if one has appeared.
    unsigned flags = expected.exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
        // EEXIST means that a file appeared where none was expected, ENOENT that the expected one
        // vanished.
        if (errno == EEXIST || errno == ENOENT)
            return Discard(temporary, Replacement::Changed);
        // A file system without exchange: the check just made is the last word.
        if (!Unsupported(errno) || rename(temporary.c_str(), target.c_str()) != 0)
            return Discard(temporary, Replacement::Failed);
        return Replacement::Done;
    }
    if (!expected.exists)
        return Replacement::Done;
    if (CurrentIdentity(temporary) == expected) // the name now holds the old file
        return Discard(temporary, Replacement::Done);
    return PutBack(temporary, target, written);
}

} // namespace

// The change time is left out on purpose of comparison: a rename may alter it, and files are
// compared here after being renamed. Seconds and nanoseconds become one number, 5 s and 7 ns
// giving 5000000007.
FileIdentity IdentityOf(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size,
            info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// Any failure of stat, not just a missing file, gives the default identity.
FileIdentity CurrentIdentity(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

// A rename onto a symbolic link would replace the link, so the file behind it becomes the target.
// A link that cannot be resolved is returned as it is and is then itself replaced.
std::string ReplacedPath(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

int CreateReplacement(const std::string& target, std::string* name) {
    *name = TemporaryName(target);
    // O_EXCL refuses a name already taken instead of writing into that file.
    int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat old;
    // The new file takes over the permission bits of the old one, which the umask would otherwise
    // trim. Without an old file the mode from open stays.
    if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) {
        int error = errno;
        close(fd);
        unlink(name->c_str());
        errno = error;
        return -1;
    }
    return fd;
}

// Completes what CreateReplacement began. The descriptor stays open for the caller to close, and
// after a failure the temporary file is still there for the caller to remove.
bool PutReplacementInPlace(int fd, const std::string& name, const std::string& target) {
    // The data must reach the disk before the name does, or a crash could leave the target
    // incomplete.
    if (fsync(fd) != 0 || rename(name.c_str(), target.c_str()) != 0)
        return false;
    SyncFolderOf(target);
    RemoveAbandonedTemporaries(target);
    return true;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, struct stat* written) {
    std::string target = ReplacedPath(path);
    std::string temporary;
    if (WriteReplacement(target, bytes, &temporary, written) != 0)
        return false;
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        Discard(temporary, Replacement::Failed);
        return false;
    }
    SyncFolderOf(target);
    RemoveAbandonedTemporaries(target);
    return true;
}

// Unlike in ReplaceFileAtomically, written must not be null, because its status is later used to
// recognise our own file.
Replacement ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                   const FileIdentity& expected, struct stat* written) {
    std::string target = ReplacedPath(path);
    std::string temporary;
    if (WriteReplacement(target, bytes, &temporary, written) != 0)
        return Replacement::Failed;
    Replacement result = SwapIn(temporary, target, expected, *written);
    if (result == Replacement::Done) {
        SyncFolderOf(target);
        RemoveAbandonedTemporaries(target);
    }
    return result;
}

} // namespace tolvex
