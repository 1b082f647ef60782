/*
 * Mounts a tmpfs of fixed size inside a private mount namespace and changes its state under
 * whatever uses it. The namespace must exist before the first mount, and it is shared by all
 * objects in the process. The mount options are kept because a remount passes them again, and the
 * mounted flag keeps the destructor from unmounting a folder that was never mounted.
 */
#include "tests/support/small_file_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Once for the process: mounts made from now on are its own, and none reaches the system.
bool OwnMountNamespace(std::string* why) {
    // The static initializer runs once and keeps its outcome, so a failure is reported again on
    // later calls without another attempt. A fresh namespace may still pass mounts on to its
    // origin, which is why everything is then made private.
    static int error = [] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (error != 0)
        *why = std::string("no mount namespace of our own: ") + std::strerror(error);
    return error == 0;
}

std::string FillerOf(const std::string& folder) {
    return folder + "/.filler";
}

} // namespace

bool SmallFileSystem::Mount(const std::string& folder, int kilobytes, uid_t owner, gid_t group,
                            std::string* why) {
    if (!OwnMountNamespace(why))
        return false;
    options_ = "size=" + std::to_string(kilobytes) + "k,mode=0755,uid=" + std::to_string(owner) +
               ",gid=" + std::to_string(group);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
        *why = "cannot mount a tmpfs: " + std::string(std::strerror(errno));
        return false;
    }
    folder_ = folder;
    mounted_ = true;
    return true;
}

SmallFileSystem::~SmallFileSystem() {
    // A detaching unmount works even while a program still has files open there.
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallFileSystem::ReadOnly(bool on) {
    unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return mount("tmpfs", folder_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
}

void SmallFileSystem::Fill() {
    int fd = open(FillerOf(folder_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char block[512] = {};
    // Each size is written until a write falls short, then halved; only after a single byte is
    // refused is nothing left.
    for (size_t size = sizeof block; size > 0; size /= 2)
        while (write(fd, block, size) == ssize_t(size)) {
        }
    close(fd);
}

void SmallFileSystem::Empty() {
    unlink(FillerOf(folder_).c_str());
}
