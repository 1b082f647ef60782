/*
 * Gathers the named programs and the shared libraries beside them, then copies them flat into one
 * folder with mode 0755 on folder and files, so a later file of the same name replaces an earlier
 * one.
 */
#include "tests/support/copy_for_another_user.h"
#include "tests/support/child_process.h"

#include <filesystem>

namespace fs = std::filesystem;

void CopyForAnotherUser(const std::vector<std::string>& programs, const std::string& folder) {
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::create_directories(folder);
    fs::permissions(folder, readable);
    std::vector<fs::path> files;
    for (const std::string& program : programs)
        files.push_back(BinPath(program));
    // BinPath("") ends in a slash, so parent_path only strips that: "/b/" gives "/b".
    for (const auto& entry : fs::directory_iterator(fs::path(BinPath("")).parent_path()))
        if (entry.path().extension() == ".so" && entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        fs::path copy = fs::path(folder) / file.filename();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, readable);
    }
}
