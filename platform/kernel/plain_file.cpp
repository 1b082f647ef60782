/*
 * Opens plain files and handed pipes without getting stuck in the open, and gives -1 with errno
 * and a reason on failure. OpenPlainFile first asks PlainFileProblem about the name, with
 * LinkProblem judging a link by the caller's policy, then opens it and checks the kind again on
 * the descriptor. Pipes handed over by name go another way, where IsHandedPipe is the test and
 * OpenHandedPipe the open.
 */
#include "platform/kernel/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tolvex {
namespace {

// Files of another kind are refused as unreadable, which is what they are to us.
constexpr int kRefused = EACCES;

void Refuse(std::string* why, const std::string& reason, int error = kRefused) {
    if (why)
        *why = reason;
    // Set last, since assigning the string may change errno.
    errno = error;
}

std::string LinkProblem(const std::string& path, const struct stat& link, Links links) {
    if (links == Links::Follow)
        return {};
    if (links == Links::Refuse)
        return "a symbolic link";
    struct stat target;
    if (stat(path.c_str(), &target) != 0)
        return {}; // a dangling link: open says why
    uid_t me = geteuid();
    if (link.st_uid != me)
        return "a symbolic link of another user's";
    if (target.st_uid != me)
        return "a symbolic link to a file of another user's";
    return {};
}

// Pipes that are not in a file system all live on one pseudo file system of the kernel's.
dev_t PipeDevice() {
    // A throwaway pipe shows the device number, asked for once and kept.
    static const dev_t device = [] {
        int ends[2];
        struct stat info {};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            fstat(ends[0], &info);
            close(ends[0]);
            close(ends[1]);
        }
        return info.st_dev;
    }();
    return device;
}

} // namespace

bool IsHandedPipe(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode) && info.st_dev == PipeDevice();
}

int OpenHandedPipe(const std::string& path, std::string* why) {
    // O_NONBLOCK lets the open return even with no writer; it is cleared afterwards so that reads
    // wait for data.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Refuse(why, std::strerror(errno), errno);
    else
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

const char* KindOfFile(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "a plain file";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFLNK: return "a symbolic link";
    default: return "not a plain file";
    }
}

std::string PlainFileProblem(const std::string& path, Links links) {
    struct stat info;
    // lstat looks at the link itself. A failure counts as no problem, which leaves a missing file
    // for open to create or report.
    if (lstat(path.c_str(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode)) {
        if (std::string problem = LinkProblem(path, info, links); !problem.empty())
            return problem;
        if (stat(path.c_str(), &info) != 0)
            return {};
    }
    return S_ISREG(info.st_mode) ? std::string() : KindOfFile(info.st_mode);
}

int OpenPlainFile(const std::string& path, int flags, Links links, std::string* why, mode_t mode) {
    if (std::string problem = PlainFileProblem(path, links); !problem.empty()) {
        Refuse(why, problem);
        return -1;
    }
    // Checked again on what was opened: the name may have changed hands since.
    int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    // O_NONBLOCK keeps a FIFO swapped in after the check from holding up the open.
    int fd = open(path.c_str(), flags | noFollow | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        int error = errno;
        // With O_NOFOLLOW a link as the last name fails with ELOOP; Refuse then reports it as
        // EACCES, like the first check.
        if (error == ELOOP && noFollow)
            Refuse(why, "a symbolic link");
        else if (error == ENXIO) // a FIFO opened for writing that no one reads
            Refuse(why, "a FIFO");
        else
            Refuse(why, std::strerror(error), error);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        Refuse(why, std::strerror(error), error);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        // Closed before Refuse, so that close cannot disturb the errno the caller gets.
        close(fd);
        Refuse(why, KindOfFile(info.st_mode));
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace tolvex
