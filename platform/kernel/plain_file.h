// The files the platform keeps for itself (settings, table, lock, log, script) are plain
// files. A FIFO or a device in their place would block an open or a read for good, and a
// link planted in a shared folder would send a write to a file of someone else's.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace tolvex {

enum class Links {
    Follow,  // any symbolic link is followed
    OwnOnly, // followed only when the link and the file it names are this user's own
    Refuse,  // never opened through a symbolic link
};

// open(2) of a plain file with flags (O_CREAT makes a missing one with mode), never
// waiting and close-on-exec. -1 with errno and *why ("a FIFO", strerror's text) for
// anything else; a file of another kind is never opened at all, so nothing waits on it.
int OpenPlainFile(const std::string& path, int flags, Links links, std::string* why,
                  mode_t mode = 0666);

// Why the file at path may not be followed or read as a plain file, without opening it;
// empty when it may (or when it does not exist).
std::string PlainFileProblem(const std::string& path, Links links);

// A pipe that the program was handed by name (/dev/fd/N, as a shell's <(...) gives it), not
// a FIFO that stands in the file system: reading it is what the caller asked for.
bool IsHandedPipe(const std::string& path);
// Opens it for reading without waiting for a writer; -1 with errno and *why.
int OpenHandedPipe(const std::string& path, std::string* why);

// "a FIFO", "a directory", ... for a mode that is not a plain file's.
const char* KindOfFile(mode_t mode);

} // namespace tolvex
