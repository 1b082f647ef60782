/*
 * Decides from a folder's mode bits and owner whether to refuse it for settings, and words the
 * refusal.
 */
#include "platform/kernel/settings_folder.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {

bool SettingsFolderIsSafe(const std::string& folder, std::string* why) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return true; // made by us when needed, or refused by what opens it
    bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    bool sticky = (info.st_mode & S_ISVTX) != 0;
    // Another user's folder with mode 0775 is refused; with 1777 the sticky bit lets it pass. The
    // reason is written just on refusal.
    if (!othersWrite || sticky || info.st_uid == geteuid())
        return true;
    char details[64];
    std::snprintf(details, sizeof details, "mode %04o, owner uid %u", info.st_mode & 07777,
                  unsigned(info.st_uid));
    *why = "the settings folder " + folder + " may be written by other users and is not yours (" +
           details + "): refused";
    return false;
}

} // namespace tolvex
