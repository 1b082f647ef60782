// The user a compositor runs as in a test: nobody when the test is root (sway and KWin
// refuse root, or a container refuses what they do as root), else the test's own user.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

inline constexpr uid_t kCompositorUser = 65534;

// The command line run as the compositor's user; a program named without a folder is
// found on PATH.
std::vector<std::string> AsCompositorUser(std::vector<std::string> argv);

// Hands the file or folder to the compositor's user when the test is root.
void GiveToCompositorUser(const std::string& path);
