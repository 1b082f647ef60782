/* Preloaded into a child process: while the file named by TOLVEX_DISK_FULL_FLAG exists (or
 * always, without it), write and fsync on regular files fail with ENOSPC, as on a full disk.
 * Terminals and pipes keep working so that the child can still report, and so does the
 * file named by TOLVEX_DISK_SPARED (a log the test reads), as if it lay on another disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int is_spared(const struct stat* st) {
    const char* spared = getenv("TOLVEX_DISK_SPARED");
    struct stat other;
    return spared && stat(spared, &other) == 0 && other.st_dev == st->st_dev &&
           other.st_ino == st->st_ino;
}

static int disk_is_full(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || is_spared(&st))
        return 0;
    const char* flag = getenv("TOLVEX_DISK_FULL_FLAG");
    return !flag || access(flag, F_OK) == 0;
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static ssize_t (*real_write)(int, const void*, size_t);
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (count > 0 && disk_is_full(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_write(fd, buffer, count);
}

int fsync(int fd) {
    static int (*real_fsync)(int);
    if (!real_fsync)
        real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (disk_is_full(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_fsync(fd);
}

int fdatasync(int fd) {
    static int (*real_fdatasync)(int);
    if (!real_fdatasync)
        real_fdatasync = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    if (disk_is_full(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_fdatasync(fd);
}
