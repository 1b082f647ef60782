// DlgDirList and DlgDirSelect: directory listings in list boxes, in the classic entry
// forms ([name], [..], [-c-]), over the host's file system through the drive map.
#include "platform/ascii.h"
#include "platform/kernel/dos_paths.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace tolvex {
namespace {

// List box texts come back through LB_GETTEXT at most this long; a longer entry could
// not be read back whole, so it is never listed.
constexpr size_t kLongestEntry = 255;

struct ListRequest {
    std::string dosDirectory; // as shown: "c:\src", or "c:\" for a root
    std::string hostDirectory;
    std::string pattern;
};

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool IsHostDirectory(const std::string& hostPath) {
    struct stat info;
    return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "x:" alone means that drive's root here; the dialogs keep no per-drive directory.
std::string RootedDirectory(std::string directory) {
    if (directory.size() == 2 && directory[1] == ':')
        directory += '\\';
    if (directory.empty())
        directory = ".";
    return directory;
}

// The directory as the user reads it: drive letter in lower case, no trailing
// backslash except after the drive of a root.
std::optional<std::string> ShownDirectory(const std::string& directory,
                                          const std::string& hostPath) {
    std::string shown;
    if (directory.size() >= 2 && directory[1] == ':') {
        shown = directory;
        shown[0] = AsciiLower(shown[0]);
    } else {
        char* resolved = realpath(hostPath.c_str(), nullptr);
        if (!resolved)
            return std::nullopt;
        std::optional<std::string> dos = HostToDosPath(resolved);
        free(resolved);
        if (!dos)
            return std::nullopt;
        shown = *dos;
    }
    while (shown.size() > 3 && shown.back() == '\\')
        shown.pop_back();
    if (shown.size() == 2)
        shown += '\\';
    return shown;
}

// Splits "c:\src\*.c" into the directory and the pattern of its last component; a spec
// that names a directory lists all of it.
std::optional<ListRequest> ParseSpec(const std::string& spec) {
    size_t cut = spec.find_last_of("\\:");
    std::string directory = cut == std::string::npos ? "" : spec.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? spec : spec.substr(cut + 1);
    if (directory.size() > 1 && directory.back() == '\\' && directory[directory.size() - 2] != ':')
        directory.pop_back();
    if (pattern.empty()) {
        pattern = "*.*";
    } else if (!HasWildcard(pattern)) {
        std::optional<std::string> whole = DosToHostPath(spec);
        if (whole && IsHostDirectory(*whole)) {
            directory = spec;
            pattern = "*.*";
        }
    }
    directory = RootedDirectory(directory);
    std::optional<std::string> host = DosToHostPath(directory);
    if (!host || !IsHostDirectory(*host))
        return std::nullopt;
    std::optional<std::string> shown = ShownDirectory(directory, *host);
    if (!shown)
        return std::nullopt;
    return ListRequest{*shown, *host, pattern};
}

bool GlobMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// DOS wildcards: * and ? without regard to case; a pattern ending in ".*" also takes
// names without an extension, as "*.*" takes every name.
bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
    if (GlobMatch(pattern, name))
        return true;
    bool anyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    return anyExtension && name.find('.') == std::string_view::npos &&
           GlobMatch(pattern.substr(0, pattern.size() - 2), name);
}

struct Listing {
    std::vector<std::string> directories;
    std::vector<std::string> files;
};

// Hidden names (a leading dot) stay out, as do names that a DOS path cannot carry.
bool Listable(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('\\') == std::string::npos;
}

std::optional<Listing> ReadDirectory(const ListRequest& request) {
    DIR* directory = opendir(request.hostDirectory.c_str());
    if (!directory)
        return std::nullopt;
    Listing listing;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (!Listable(name) || !DosWildcardMatch(request.pattern, name))
            continue;
        struct stat info;
        std::string hostPath = request.hostDirectory + "/" + name;
        if (stat(hostPath.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            listing.directories.push_back(name);
        else if (S_ISREG(info.st_mode))
            listing.files.push_back(name);
    }
    closedir(directory);
    std::sort(listing.directories.begin(), listing.directories.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

// A directory named "-c-" or "c:" (entries "[-c-]" and "[c:]") would read back as the
// drive c:, and lead there instead of into itself; a DOS name holds no colon.
bool ReadsBackAsItself(const std::string& directory) {
    bool driveForm = directory.size() == 3 && directory[0] == '-' && directory[2] == '-';
    return !driveForm && directory.find(':') == std::string::npos;
}

std::vector<std::string> Entries(const ListRequest& request, const Listing& listing,
                                 UINT attributes) {
    std::vector<std::string> entries;
    if (!(attributes & DDL_EXCLUSIVE))
        entries = listing.files;
    if (attributes & DDL_DIRECTORY) {
        bool atRoot = request.dosDirectory.size() <= 3;
        if (!atRoot)
            entries.push_back("[..]");
        for (const std::string& name : listing.directories)
            if (ReadsBackAsItself(name))
                entries.push_back("[" + name + "]");
    }
    if (attributes & DDL_DRIVES)
        for (const DriveMapping& drive : DriveMap())
            entries.push_back(std::string("[-") + drive.letter + "-]");
    std::erase_if(entries, [](const std::string& entry) { return entry.size() > kLongestEntry; });
    return entries;
}

void Refill(HWND dialog, int listId, const std::vector<std::string>& entries) {
    SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
        SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, PointerParam(entry.c_str()));
}

// The plain form of a listed entry: "name\", "..\", "c:", or a file's name.
std::string PlainForm(const std::string& entry, bool* isDirectory) {
    *isDirectory = entry.size() >= 2 && entry.front() == '[' && entry.back() == ']';
    if (!*isDirectory)
        return entry;
    std::string inner = entry.substr(1, entry.size() - 2);
    if (inner.size() == 3 && inner[0] == '-' && inner[2] == '-')
        return std::string(1, AsciiLower(inner[1])) + ":";
    return inner + "\\";
}

} // namespace

} // namespace tolvex

using namespace tolvex;

int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes) {
    std::optional<ListRequest> request = ParseSpec(pathSpec ? pathSpec : "");
    std::optional<Listing> listing = request ? ReadDirectory(*request) : std::nullopt;
    if (!listing) {
        if (listId)
            Refill(dialog, listId, {});
        return FALSE;
    }
    if (listId)
        Refill(dialog, listId, Entries(*request, *listing, attributes));
    if (staticId)
        SetDlgItemText(dialog, staticId, request->dosDirectory.c_str());
    return TRUE;
}

// Hands back the selected entry in plain form; out holds 256 bytes. TRUE for a drive or
// directory, FALSE for a file or when nothing is selected (out is then empty).
BOOL DlgDirSelect(HWND dialog, LPSTR out, int listId) {
    if (!out)
        return FALSE;
    out[0] = 0;
    LRESULT index = SendDlgItemMessage(dialog, listId, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return FALSE;
    char text[kLongestEntry + 1] = "";
    SendDlgItemMessage(dialog, listId, LB_GETTEXT, static_cast<WPARAM>(index), PointerParam(text));
    bool isDirectory = false;
    std::string plain = PlainForm(text, &isDirectory);
    plain.resize(std::min(plain.size(), kLongestEntry));
    std::copy(plain.begin(), plain.end(), out);
    out[plain.size()] = 0;
    return isDirectory ? TRUE : FALSE;
}
