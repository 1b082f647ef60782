// Whole-file replacement that a crash or a full disk cannot leave half done.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace tolvex {

// What tells one version of a file from another: a writer that replaces the file makes a
// new inode; one that writes in place changes its size or time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& info);
FileIdentity CurrentIdentity(const std::string& path); // through a link; none when missing

// Writes bytes to a temporary file beside path, syncs it and renames it over path (the
// target of a symbolic link, when path is one). The old file keeps its permissions. On
// failure the old file is untouched, errno tells why and false comes back. written, when
// given, receives the status of the new file.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           struct stat* written = nullptr);

// The same, but only over the version of the file that was expected: a writer that
// renamed its own file over path in the meantime (an editor, which takes no lock) is
// never overwritten. The file is checked once the new bytes are on disk, and the
// replacement exchanges the two files, so that what was swapped out is checked too and put
// back when it is not the file expected.
enum class Replacement { Done, Changed, Failed };
Replacement ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                   const FileIdentity& expected, struct stat* written);

// A new temporary file beside target, to replace it with, holding target's permissions:
// the descriptor and *name, or -1 with errno.
int CreateReplacement(const std::string& target, std::string* name);
// Syncs the temporary file and renames it over target; the descriptor stays open and now
// belongs to target. False with errno, the temporary file left as it was.
bool PutReplacementInPlace(int fd, const std::string& name, const std::string& target);

// The file that a replacement of path writes: the target of a symbolic link, else path.
std::string ReplacedPath(const std::string& path);

} // namespace tolvex
