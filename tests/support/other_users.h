// Programs of the build run as other users, for tests of what one user's files, links and
// folders can do to another's. Only root can act as other users: elsewhere the tests that
// need them skip. The build folder may lie where only its owner can enter, so the programs
// run from a copy that every user can read.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct OtherUser {
    std::string name;
    uid_t uid;
    gid_t gid;
};

// Two ordinary users of the system other than root (nobody and daemon, both in every
// Debian), or nullopt when the test does not run as root or they are missing.
std::optional<std::pair<OtherUser, OtherUser>> TwoOtherUsers();

// nobody, for a test that needs one other user; nullopt as above.
std::optional<OtherUser> Nobody();

// Makes this process, a child forked for it, that user for good, with no other groups;
// false when it could not.
bool BecomeUser(const OtherUser& user);

// The programs of the build and every shared library beside them, copied into folder (made
// readable by all; the folders above it must let the users pass), with the leak suppressions
// of a sanitizer build.
void CopyBuildForOtherUsers(const std::string& folder);

// The words that run program of the copy in folder as user, through setpriv, with the
// copy's libraries and the copy's folder as its working folder; the environment the caller
// gives is kept.
std::vector<std::string> AsUser(const OtherUser& user, const std::string& folder,
                                const std::string& program, const std::vector<std::string>& args);
