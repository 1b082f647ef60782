#include "tests/support/other_users.h"
#include "tests/support/child_process.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<OtherUser> Find(const char* name) {
    const passwd* entry = getpwnam(name);
    if (!entry || entry->pw_uid == 0)
        return std::nullopt;
    return OtherUser{name, entry->pw_uid, entry->pw_gid};
}

// A sanitizer build reads its leak suppressions when the program ends: a file in a folder
// the other user cannot enter would end that program with an error of its own.
constexpr char kSuppressions[] = "suppressions=";

std::string SuppressionsFile() {
    const char* options = std::getenv("LSAN_OPTIONS");
    const char* found = options ? std::strstr(options, kSuppressions) : nullptr;
    if (!found)
        return {};
    std::string path = found + std::strlen(kSuppressions);
    return path.substr(0, path.find(':'));
}

} // namespace

std::optional<std::pair<OtherUser, OtherUser>> TwoOtherUsers() {
    if (geteuid() != 0)
        return std::nullopt;
    std::optional<OtherUser> one = Find("nobody"), other = Find("daemon");
    if (!one || !other)
        return std::nullopt;
    return std::make_pair(*one, *other);
}

std::optional<OtherUser> Nobody() {
    return geteuid() == 0 ? Find("nobody") : std::nullopt;
}

bool BecomeUser(const OtherUser& user) {
    return setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0;
}

void CopyBuildForOtherUsers(const std::string& folder) {
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::create_directories(folder);
    fs::permissions(folder, readable);
    for (const char* program :
         {"tolvex-host", "tolvex-ini", "tolvex-inspect", "tolvex-ctl", "tolvex-stamp"}) {
        fs::copy_file(BinPath(program), fs::path(folder) / program,
                      fs::copy_options::overwrite_existing);
        fs::permissions(fs::path(folder) / program, readable);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(BinPath("x")).parent_path())) {
        if (entry.path().extension() != ".so" || !entry.is_regular_file())
            continue;
        fs::path copy = fs::path(folder) / entry.path().filename();
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, readable);
    }
    if (std::string suppressions = SuppressionsFile(); !suppressions.empty()) {
        fs::copy_file(suppressions, fs::path(folder) / "lsan.supp",
                      fs::copy_options::overwrite_existing);
        fs::permissions(fs::path(folder) / "lsan.supp", readable);
    }
}

std::vector<std::string> AsUser(const OtherUser& user, const std::string& folder,
                                const std::string& program, const std::vector<std::string>& args) {
    // In the copy's folder: the test's own working folder may be one the user cannot enter.
    std::vector<std::string> words = {FindOnPath("env"),
                                      "--chdir=" + folder,
                                      "LD_LIBRARY_PATH=" + folder,
                                      FindOnPath("setpriv"),
                                      "--reuid=" + std::to_string(user.uid),
                                      "--regid=" + std::to_string(user.gid),
                                      "--clear-groups",
                                      "--",
                                      folder + "/" + program};
    if (!SuppressionsFile().empty() && fs::exists(fs::path(folder) / "lsan.supp"))
        words.insert(words.begin() + 3,
                     "LSAN_OPTIONS=" + std::string(kSuppressions) + folder + "/lsan.supp");
    words.insert(words.end(), args.begin(), args.end());
    return words;
}
