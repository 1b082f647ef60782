/*
 * Gives a test its own scratch tree and points the process environment at it. Constructing the
 * directory object makes a unique root, then the Windows and run folders inside it, and its
 * destructor deletes the whole tree. The variables belong to the whole process, so child programs
 * inherit them only when started afterwards.
 */
#include "tests/support/temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string MakeTemporaryDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X characters in this buffer, so pattern holds the
    // real path from here on.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory for " + prefix);
    // The canonical name, so that paths the product reports compare equal.
    return fs::canonical(pattern).string();
}

void RemoveDirectoryTree(const std::string& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(
             path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator opens a folder only when it is incremented, so rights restored here come in
        // time for the descent and for remove_all.
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
}

void UseOwnRuntimeFolder(const std::string& path) {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    unsetenv("TOLVEX_SOCKET");
}

TemporaryWindowsDirectory::TemporaryWindowsDirectory(const std::string& prefix,
                                                     const std::string& windowsName)
    : root_(MakeTemporaryDirectory(prefix)), windows_(root_ + "/" + windowsName) {
    fs::create_directories(windows_);
    setenv("TOLVEX_WINDIR", windows_.c_str(), 1);
    unsetenv("TOLVEX_DRIVES");
    unsetenv("TOLVEX_EXEC_LOG");
    UseOwnRuntimeFolder(root_ + "/run");
}

TemporaryWindowsDirectory::~TemporaryWindowsDirectory() {
    RemoveDirectoryTree(root_);
}
