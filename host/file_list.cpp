// The host's file list: the plain files of the directory in edit 101, listed here with
// POSIX calls. Names beginning with a dot are hidden files and stay out.
#include "host/host.h"
#include "platform/kernel/dos_paths.h"

#include <algorithm>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

bool IsPlainFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// As the list box sorts: without regard to case, then by bytes so the order is stable.
bool ListedBefore(const std::string& a, const std::string& b) {
    int byCase = strcasecmp(a.c_str(), b.c_str());
    return byCase != 0 ? byCase < 0 : a < b;
}

// All of it: a cut name would list some other directory.
std::string DirectoryText(HWND window) {
    HWND edit = GetDlgItem(window, ID_DIRECTORY);
    std::string text(static_cast<size_t>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size()));
    return text.c_str();
}

} // namespace

std::vector<std::string> PlainFiles(const std::string& hostDirectory) {
    std::vector<std::string> names;
    DIR* directory = opendir(hostDirectory.c_str());
    if (!directory) {
        return names;
    }
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') {
            continue;
        }
        if (IsPlainFile(hostDirectory + "/" + name)) {
            names.push_back(name);
        }
    }
    closedir(directory);
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

std::string CurrentDosDirectory() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        if (std::optional<std::string> dos = tolvex::HostToDosPath(cwd)) {
            return *dos;
        }
    }
    std::vector<tolvex::DriveMapping> drives = tolvex::DriveMap();
    return std::string(1, drives.empty() ? 'c' : drives.front().letter) + ":\\";
}

void FillFileList(HWND window) {
    HWND list = GetDlgItem(window, ID_FILES);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::optional<std::string> directory = tolvex::DosToHostPath(DirectoryText(window));
    if (!directory) {
        return;
    }
    for (const std::string& name : PlainFiles(*directory)) {
        SendMessage(list, LB_ADDSTRING, 0, PointerParam(name.c_str()));
    }
}

} // namespace host
