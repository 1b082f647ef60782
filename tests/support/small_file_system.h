// A small tmpfs of the test's own, to fill up or to make read-only under a running program.
// It is mounted in a mount namespace of the test process's own, so it goes away with the
// process whatever happens to the test. Mounting needs root (CAP_SYS_ADMIN); where it
// cannot be had the test skips.
#pragma once

#include <string>
#include <sys/types.h>

class SmallFileSystem {
  public:
    // Mounts a tmpfs of kilobytes at folder, its root owned by owner; false with the reason.
    bool Mount(const std::string& folder, int kilobytes, uid_t owner, gid_t group,
               std::string* why);
    ~SmallFileSystem();

    bool ReadOnly(bool on); // remounts it read-only or writable again
    // Fills it with a file of its own until no byte more fits; Empty removes the file.
    void Fill();
    void Empty();

  private:
    std::string folder_;
    std::string options_;
    bool mounted_ = false;
};
