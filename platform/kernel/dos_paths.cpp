// DOS paths over the host's file system through the drive map (TOLVEX_DRIVES).
#include "platform/kernel/dos_paths.h"
#include "platform/ascii.h"
#include "platform/kernel/platform_settings.h"
#include "platform/kernel/windows_directory.h"
#include "platform/win16.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace tolvex {
namespace {

constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;

// Splits a path at slashes and resolves "." and ".." without touching the disk; false
// when ".." would climb above the first component.
bool Components(std::string_view path, std::vector<std::string_view>* parts) {
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts->empty())
                return false;
            parts->pop_back();
            continue;
        }
        parts->push_back(part);
    }
    return true;
}

std::string Join(const std::string& root, const std::vector<std::string_view>& parts,
                 char separator) {
    std::string out = root;
    for (std::string_view part : parts) {
        if (out.empty() || out.back() != separator)
            out += separator;
        out += part;
    }
    return out;
}

std::string Slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string TrimmedRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::vector<DriveMapping> ParseDriveMap(std::string_view text) {
    std::vector<DriveMapping> map;
    while (!text.empty()) {
        size_t semicolon = text.find(';');
        std::string_view entry = text.substr(0, semicolon);
        text =
            semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        char letter = AsciiLower(entry.empty() ? 0 : entry[0]);
        if (entry.size() < 3 || letter < 'a' || letter > 'z' || entry[1] != '=' || entry[2] != '/')
            continue;
        map.erase(std::remove_if(map.begin(), map.end(),
                                 [letter](const DriveMapping& d) { return d.letter == letter; }),
                  map.end());
        map.push_back({letter, TrimmedRoot(std::string(entry.substr(2)))});
    }
    if (map.empty())
        map.push_back({'c', "/"});
    std::sort(map.begin(), map.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    return map;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.c_str();
}

const DriveMapping* MappingFor(const std::vector<DriveMapping>& map, char letter) {
    for (const DriveMapping& d : map)
        if (d.letter == AsciiLower(letter))
            return &d;
    return nullptr;
}

// The drive whose root holds the host path best, with the rest of the path.
const DriveMapping* DriveHolding(const std::vector<DriveMapping>& map,
                                 const std::vector<std::string_view>& parts, size_t* depth) {
    const DriveMapping* best = nullptr;
    size_t bestDepth = 0;
    for (const DriveMapping& d : map) {
        std::vector<std::string_view> rootParts;
        Components(d.hostRoot, &rootParts);
        if (rootParts.size() > parts.size() || (best && rootParts.size() <= bestDepth))
            continue;
        if (std::equal(rootParts.begin(), rootParts.end(), parts.begin())) {
            best = &d;
            bestDepth = rootParts.size();
        }
    }
    *depth = bestDepth;
    return best;
}

std::optional<std::string> OnDrive(const DriveMapping& drive, std::string_view rest) {
    std::vector<std::string_view> parts;
    if (!Components(rest, &parts))
        return std::nullopt;
    return Join(drive.hostRoot, parts, '/');
}

// A Windows directory whose host path holds a backslash has no DOS form, so it is shown as
// its host path: that text at the start of a path (the table file's, made from it) names
// the directory itself, and only the rest is taken apart at backslashes.
std::optional<std::string> InShownWindowsDirectory(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\\') == std::string::npos)
        return std::nullopt;
    std::string directory = ConfiguredWindowsDirectory();
    if (directory.find('\\') == std::string::npos || path.compare(0, directory.size(), directory))
        return std::nullopt;
    std::string rest = path.substr(directory.size());
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/')
        return std::nullopt;
    return directory + Slashes(rest);
}

char CurrentDriveLetter(const std::vector<DriveMapping>& map) {
    std::optional<std::string> dos = HostToDosPath(CurrentDirectory());
    return dos ? (*dos)[0] : map.front().letter;
}

} // namespace

std::vector<DriveMapping> DriveMap() {
    return ParseDriveMap(PlatformSettingValue(PlatformSetting::Drives).value_or(""));
}

std::optional<std::string> DosToHostPath(const std::string& dosPath) {
    if (std::optional<std::string> inside = InShownWindowsDirectory(dosPath))
        return inside;
    std::string path = Slashes(dosPath);
    bool driveQualified = path.size() >= 2 && path[1] == ':' && AsciiLower(path[0]) >= 'a' &&
                          AsciiLower(path[0]) <= 'z';
    bool driveRooted = !driveQualified && !dosPath.empty() && dosPath[0] == '\\';
    if (!driveQualified && !driveRooted)
        return path; // a host path, or relative to the current directory
    std::vector<DriveMapping> map = DriveMap();
    char letter = driveQualified ? path[0] : CurrentDriveLetter(map);
    const DriveMapping* drive = MappingFor(map, letter);
    if (!drive)
        return std::nullopt;
    std::string rest = driveQualified ? path.substr(2) : path;
    if (driveQualified && (rest.empty() || rest[0] != '/')) {
        // "c:name" is relative to the drive's current directory: the process's own when
        // it lies on that drive, else the drive's root.
        std::optional<std::string> here = HostToDosPath(CurrentDirectory());
        if (here && (*here)[0] == drive->letter)
            rest = Slashes(here->substr(2)) + "/" + rest;
    }
    return OnDrive(*drive, rest);
}

std::optional<std::string> HostToDosPath(const std::string& hostPath) {
    std::string absolute =
        hostPath.empty() || hostPath[0] != '/' ? CurrentDirectory() + "/" + hostPath : hostPath;
    if (absolute.find('\\') != std::string::npos)
        return std::nullopt; // a DOS path could not tell it apart from a separator
    std::vector<std::string_view> parts;
    if (!Components(absolute, &parts))
        return std::nullopt;
    std::vector<DriveMapping> map = DriveMap();
    size_t depth = 0;
    const DriveMapping* drive = DriveHolding(map, parts, &depth);
    if (!drive)
        return std::nullopt;
    std::vector<std::string_view> rest(parts.begin() + depth, parts.end());
    return Join(std::string(1, drive->letter) + ":\\", rest, '\\');
}

} // namespace tolvex

extern "C" int DosChangeDirectory(LPCSTR dosPath) {
    if (!dosPath)
        return tolvex::kDosPathNotFound;
    std::optional<std::string> host = tolvex::DosToHostPath(dosPath);
    if (!host || host->empty())
        return tolvex::kDosPathNotFound;
    if (chdir(host->c_str()) != 0)
        return errno == EACCES ? tolvex::kDosAccessDenied : tolvex::kDosPathNotFound;
    return 0;
}
