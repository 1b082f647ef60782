// OpenFile and the _l file calls over POSIX descriptors.
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/file_handles.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/plain_file.h"
#include "platform/kernel/save_reports.h"
#include "platform/kernel/settings_lock.h"
#include "platform/kernel/windows_directory.h"
#include "platform/win16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using tolvex::Links;

// DOS error codes as OpenFile reports them.
constexpr WORD kFileNotFound = 2;
constexpr WORD kPathNotFound = 3;
constexpr WORD kTooManyOpenFiles = 4;
constexpr WORD kAccessDenied = 5;
constexpr UINT kTransferError = 0xFFFF;

// A file of the Windows directory is settings: never opened through a link (one planted
// there would send the table over someone else's file), and written as a new file that
// replaces the old one whole, so that a reader or a kill never meets half a table.
struct Handle {
    std::string path;
    bool settings = false;
    bool writes = false;     // opened for writing
    std::string replacement; // the new file the writes go to, until it is put in place
    std::unique_ptr<tolvex::SettingsLock> lock; // from the first write until then
};

// Only descriptors that OpenFile handed out may be used or closed through an HFILE.
std::unordered_map<int, Handle>& openFiles() {
    static auto* files = new std::unordered_map<int, Handle>; // used by the flush at exit
    return *files;
}

Handle* Find(HFILE file) {
    auto it = file >= 0 ? openFiles().find(file) : openFiles().end();
    return it == openFiles().end() ? nullptr : &it->second;
}

WORD DosError(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
    }
}

bool Writes(UINT mode) {
    return (mode & OF_CREATE) || (mode & 3) == OF_WRITE || (mode & 3) == OF_READWRITE;
}

int OpenFlags(UINT mode) {
    if (mode & OF_CREATE)
        return O_RDWR | O_CREAT;
    switch (mode & 3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

void Describe(OFSTRUCT* info, const std::string& hostPath, WORD error) {
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    info->cBytes = BYTE(sizeof *info);
    info->fFixedDisk = 1;
    info->nErrCode = error;
    std::string shown = tolvex::HostToDosPath(hostPath).value_or(hostPath);
    size_t length = std::min(shown.size(), sizeof info->szPathName - 1);
    std::memcpy(info->szPathName, shown.data(), length);
}

bool InWindowsDirectory(const std::string& hostPath) {
    struct stat one, other;
    return stat(tolvex::FolderOf(hostPath).c_str(), &one) == 0 &&
           stat(tolvex::WindowsDirectoryHostPath().c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

HFILE Fail(OFSTRUCT* info, const std::string& hostPath, WORD error) {
    Describe(info, hostPath, error);
    return HFILE_ERROR;
}

// A table file is a copy of the settings file's hotkeys: better written unlocked than
// not at all. The next rebuild writes it again.
void TakeLock(Handle& handle) {
    if (handle.lock)
        return;
    handle.lock = std::make_unique<tolvex::SettingsLock>(tolvex::FolderOf(handle.path));
    if (handle.lock->timedOut())
        tolvex::Warn("%s; writing the table file without it", handle.lock->problem().c_str());
}

bool CopyAll(int from, int to) {
    char buffer[8192];
    for (off_t at = 0;;) {
        ssize_t got = pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (pwrite(to, buffer, size_t(got), at) != got)
            return false;
        at += got;
    }
}

// The first write of a settings handle since it was opened or put in place: from now on
// the handle's descriptor is a new file holding what the handle had, at the same position.
bool StartReplacement(HFILE file, Handle& handle) {
    TakeLock(handle);
    std::string name;
    int fresh = tolvex::CreateReplacement(handle.path, &name);
    if (fresh < 0)
        return false;
    off_t here = lseek(file, 0, SEEK_CUR);
    bool ok = CopyAll(file, fresh) && lseek(fresh, here < 0 ? 0 : here, SEEK_SET) >= 0 &&
              dup3(fresh, file, O_CLOEXEC) == file;
    int error = errno;
    close(fresh);
    if (!ok) {
        unlink(name.c_str());
        errno = error;
        return false;
    }
    handle.replacement = name;
    return true;
}

// The new file takes the old one's place; the handle goes on with it as the file itself.
bool Commit(HFILE file, Handle& handle) {
    bool placed = true;
    if (!handle.replacement.empty()) {
        placed = tolvex::PutReplacementInPlace(file, handle.replacement, handle.path);
        if (!placed) {
            int error = errno;
            unlink(handle.replacement.c_str());
            tolvex::Warn("%s: cannot save: %s; the file keeps what it held", handle.path.c_str(),
                         std::strerror(error));
        }
        handle.replacement.clear();
    }
    handle.lock.reset();
    return placed;
}

bool MayWrite(const std::string& host) {
    return access(host.c_str(), F_OK) != 0 ||
           faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) == 0;
}

// The file itself is only ever read: the writes go to the new file, and OF_CREATE leaves
// the old one in place until the new one is whole. A file that may not be written is not
// opened for writing, nor made anew, as on DOS.
int OpenSettingsFile(const std::string& host, UINT mode, Handle& handle) {
    handle.writes = true;
    if (!(mode & OF_CREATE)) {
        int fd = tolvex::OpenPlainFile(host, O_RDONLY, Links::Refuse, nullptr);
        if (fd >= 0 && !MayWrite(host)) {
            close(fd);
            errno = EACCES;
            return -1;
        }
        return fd;
    }
    if (!tolvex::PlainFileProblem(host, Links::Refuse).empty() || !MayWrite(host)) {
        errno = EACCES;
        return -1;
    }
    TakeLock(handle);
    int fd = tolvex::CreateReplacement(host, &handle.replacement);
    if (fd < 0) {
        handle.replacement.clear();
        handle.lock.reset();
    }
    return fd;
}

int OpenOtherFile(const std::string& host, UINT mode) {
    int fd = tolvex::OpenPlainFile(host, OpenFlags(mode), Links::Follow, nullptr);
    if (fd >= 0 && (mode & OF_CREATE) && ftruncate(fd, 0) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

} // namespace

namespace tolvex {

void CommitWrittenHandles() {
    for (auto& [fd, handle] : openFiles())
        Commit(HFILE(fd), handle);
}

} // namespace tolvex

extern "C" {

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT mode) {
    std::optional<std::string> host =
        fileName && *fileName ? tolvex::DosToHostPath(fileName) : std::nullopt;
    if (!host || host->empty())
        return Fail(info, fileName ? fileName : "", kPathNotFound);
    Handle handle;
    handle.path = *host;
    handle.settings = InWindowsDirectory(*host);
    std::string why;
    int fd = !handle.settings ? OpenOtherFile(*host, mode)
             : Writes(mode)   ? OpenSettingsFile(*host, mode, handle)
                              : tolvex::OpenPlainFile(*host, O_RDONLY, Links::Refuse, &why);
    if (fd < 0) {
        int error = errno;
        // The table file that is there but cannot be read is said once; the library goes
        // on as without one, from the settings.
        if (!why.empty() && error != ENOENT)
            tolvex::ReportUnreadable(*host, why);
        return Fail(info, *host, DosError(error));
    }
    if (fd > 0x7FFF) {
        if (!handle.replacement.empty())
            unlink(handle.replacement.c_str());
        close(fd);
        return Fail(info, *host, kTooManyOpenFiles);
    }
    openFiles().emplace(fd, std::move(handle));
    Describe(info, *host, 0);
    return HFILE(fd);
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
    if (!Find(file) || (!buffer && count))
        return kTransferError;
    size_t done = 0;
    while (done < count) {
        ssize_t got = read(file, static_cast<char*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return kTransferError;
        if (got == 0)
            break;
        done += size_t(got);
    }
    return UINT(done);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    Handle* handle = Find(file);
    if (!handle || (count && !buffer))
        return kTransferError;
    if (handle->settings && handle->replacement.empty() &&
        (!handle->writes || !StartReplacement(file, *handle)))
        return kTransferError;
    if (count == 0) {
        // As the DOS write call does: nothing to write cuts the file at the position.
        off_t here = lseek(file, 0, SEEK_CUR);
        return here >= 0 && ftruncate(file, here) == 0 ? 0 : kTransferError;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t put = write(file, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return kTransferError;
        done += size_t(put);
    }
    return UINT(done);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!Find(file) || origin < 0 || origin > 2)
        return HFILE_ERROR;
    off_t at = lseek(file, offset, kWhence[origin]);
    return at < 0 || at > 0x7FFFFFFF ? HFILE_ERROR : LONG(at);
}

HFILE _lclose(HFILE file) {
    Handle* handle = Find(file);
    if (!handle)
        return HFILE_ERROR;
    bool placed = Commit(file, *handle);
    openFiles().erase(file);
    bool closed = close(file) == 0;
    return placed && closed ? 0 : HFILE_ERROR;
}

} // extern "C"
