// Fresh folders under the system's temporary directory, removed whole when done with.
#pragma once

#include <string>

// A fresh directory under the system's temporary folder, named after prefix.
std::string MakeTemporaryDirectory(const std::string& prefix);

// Takes a directory and everything in it away, also where a test took the owner's rights.
void RemoveDirectoryTree(const std::string& path);

// A runtime folder (XDG_RUNTIME_DIR) of the test's own at path, private to its user, with
// TOLVEX_SOCKET unset: tolvex-ini and tolvex-ctl find no bar of the machine's to tell.
void UseOwnRuntimeFolder(const std::string& path);

// A temporary folder with the Windows directory in it, named in TOLVEX_WINDIR while the
// object lives, and a runtime folder (XDG_RUNTIME_DIR) beside it; TOLVEX_DRIVES,
// TOLVEX_EXEC_LOG and TOLVEX_SOCKET are unset, so that nothing of the caller's
// environment or of a bar running on the machine reaches a test. The folder goes with
// the object.
class TemporaryWindowsDirectory {
  public:
    explicit TemporaryWindowsDirectory(const std::string& prefix,
                                       const std::string& windowsName = "windows");
    ~TemporaryWindowsDirectory();
    TemporaryWindowsDirectory(const TemporaryWindowsDirectory&) = delete;
    TemporaryWindowsDirectory& operator=(const TemporaryWindowsDirectory&) = delete;

    const std::string& Root() const { return root_; }
    const std::string& Windows() const { return windows_; }
    std::string InRoot(const std::string& name) const { return root_ + "/" + name; }
    std::string InWindows(const std::string& name) const { return windows_ + "/" + name; }

  private:
    std::string root_;
    std::string windows_;
};
