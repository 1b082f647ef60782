// OpenFile and the _l file calls over POSIX descriptors.
#include "platform/kernel/dos_paths.h"
#include "platform/win16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// DOS error codes as OpenFile reports them.
constexpr WORD kFileNotFound = 2;
constexpr WORD kPathNotFound = 3;
constexpr WORD kTooManyOpenFiles = 4;
constexpr WORD kAccessDenied = 5;
constexpr UINT kTransferError = 0xFFFF;

// Only descriptors that OpenFile handed out may be used or closed through an HFILE.
std::unordered_set<int>& openFiles() {
    static std::unordered_set<int> files;
    return files;
}

bool Ours(HFILE file) {
    return file >= 0 && openFiles().count(file);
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

int OpenFlags(UINT mode) {
    if (mode & OF_CREATE)
        return O_RDWR | O_CREAT | O_TRUNC;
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

HFILE Fail(OFSTRUCT* info, const std::string& hostPath, WORD error) {
    Describe(info, hostPath, error);
    return HFILE_ERROR;
}

} // namespace

extern "C" {

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT mode) {
    std::optional<std::string> host =
        fileName && *fileName ? tolvex::DosToHostPath(fileName) : std::nullopt;
    if (!host || host->empty())
        return Fail(info, fileName ? fileName : "", kPathNotFound);
    int fd = open(host->c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(info, *host, DosError(errno));
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || fd > 0x7FFF) {
        close(fd);
        return Fail(info, *host, kAccessDenied);
    }
    openFiles().insert(fd);
    Describe(info, *host, 0);
    return HFILE(fd);
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
    if (!Ours(file) || (!buffer && count))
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
    if (!Ours(file))
        return kTransferError;
    if (count == 0) {
        // As the DOS write call does: nothing to write cuts the file at the position.
        off_t here = lseek(file, 0, SEEK_CUR);
        return here >= 0 && ftruncate(file, here) == 0 ? 0 : kTransferError;
    }
    if (!buffer)
        return kTransferError;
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
    if (!Ours(file) || origin < 0 || origin > 2)
        return HFILE_ERROR;
    off_t at = lseek(file, offset, kWhence[origin]);
    return at < 0 || at > 0x7FFFFFFF ? HFILE_ERROR : LONG(at);
}

HFILE _lclose(HFILE file) {
    if (!Ours(file))
        return HFILE_ERROR;
    openFiles().erase(file);
    return close(file) == 0 ? 0 : HFILE_ERROR;
}

} // extern "C"
