// Parsed profiles kept in memory, checked against their files once per input and written
// back whole before the platform waits for input.
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windows_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tolvex {

namespace {

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size,
            info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

struct PendingEdit {
    ProfileEdit edit;
    std::string section, key, value;
};

} // namespace

struct CachedProfile {
    std::string path;
    ProfileDocument document;
    Identity identity;
    int readError = 0; // errno of a file that exists but cannot be read
    std::vector<PendingEdit> pending;
};

namespace {

struct Cache {
    std::unordered_map<std::string, std::unique_ptr<CachedProfile>> profiles;
    std::string lastBareName;
    CachedProfile* lastBare = nullptr;
};

void FlushAtExit() {
    ProfileFlush();
}

Cache& cache() {
    static Cache instance;
    static bool registered = (std::atexit(FlushAtExit), true);
    (void)registered;
    return instance;
}

// A device or a pipe would block or never end, and a flush would rename a file over it.
constexpr int kNotAPlainFile = -1;

std::string ReadErrorText(int error) {
    return error == kNotAPlainFile ? "not a plain file" : std::strerror(error);
}

bool IsBareName(const std::string& name) {
    return name.find_first_of("/\\:") == name.npos;
}

// Reads a file whole; the identity is that of the bytes read.
int ReadFile(const std::string& path, std::string* bytes, Identity* identity) {
    *identity = {};
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = kNotAPlainFile;
    else {
        *identity = IdentityOf(info);
        char chunk[65536];
        bytes->reserve(size_t(info.st_size));
        for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            bytes->append(chunk, size_t(got));
        }
    }
    close(fd);
    return error;
}

void Apply(ProfileDocument& document, const PendingEdit& e) {
    switch (e.edit) {
    case ProfileEdit::Set: SetProfileValue(document, e.section, e.key, e.value); break;
    case ProfileEdit::RemoveKey: RemoveProfileKey(document, e.section, e.key); break;
    case ProfileEdit::RemoveSection: RemoveProfileSection(document, e.section); break;
    }
}

// Reads the file anew and lays the writes that have not reached it yet over it.
void Reload(CachedProfile& profile) {
    std::string bytes;
    profile.readError = ReadFile(profile.path, &bytes, &profile.identity);
    profile.document = ParseProfile(profile.readError ? std::string_view() : bytes);
    for (const PendingEdit& e : profile.pending)
        Apply(profile.document, e);
}

Identity CurrentIdentity(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? IdentityOf(info) : Identity{};
}

void Revalidate(CachedProfile& profile) {
    if (CurrentIdentity(profile.path) != profile.identity || profile.readError)
        Reload(profile);
}

bool Flush(CachedProfile& profile, std::string* error) {
    if (profile.pending.empty())
        return true;
    Revalidate(profile); // someone may have written the file since the last input
    if (profile.readError) {
        if (error)
            *error = "cannot read " + profile.path + ": " + ReadErrorText(profile.readError);
        return false;
    }
    struct stat written;
    if (!ReplaceFileAtomically(profile.path, SerializeProfile(profile.document), &written)) {
        if (error)
            *error = "cannot write " + profile.path + ": " + std::strerror(errno);
        return false;
    }
    profile.identity = IdentityOf(written);
    profile.pending.clear();
    return true;
}

CachedProfile* Find(const std::string& hostPath) {
    auto& profiles = cache().profiles;
    auto it = profiles.find(hostPath);
    return it == profiles.end() ? nullptr : it->second.get();
}

} // namespace

std::string ProfileHostPath(const std::string& fileName) {
    if (IsBareName(fileName))
        return WindowsDirectoryHostPath() + "/" + fileName;
    std::string path = DosToHostPath(fileName).value_or(std::string());
    if (path.empty() || path[0] == '/')
        return path;
    // The cache keys on the path: a relative one would follow later directory changes.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string() : absolute.lexically_normal().string();
}

CachedProfile& CachedProfileFor(const char* fileName) {
    Cache& c = cache();
    // Bare names are the common case; the Windows directory is looked up once per input.
    if (c.lastBare && c.lastBareName == fileName)
        return *c.lastBare;
    std::string name = fileName;
    std::string path = ProfileHostPath(name);
    CachedProfile* profile = Find(path);
    if (!profile) {
        auto fresh = std::make_unique<CachedProfile>();
        fresh->path = path;
        Reload(*fresh);
        profile = fresh.get();
        c.profiles.emplace(path, std::move(fresh));
    }
    if (IsBareName(name)) {
        c.lastBareName = name;
        c.lastBare = profile;
    }
    return *profile;
}

const ProfileDocument& ProfileContent(CachedProfile& profile) {
    return profile.document;
}

const std::string& ProfilePath(CachedProfile& profile) {
    return profile.path;
}

void EditProfile(CachedProfile& profile, ProfileEdit edit, std::string_view section,
                 std::string_view key, std::string_view value) {
    PendingEdit e{edit, std::string(section), std::string(key), std::string(value)};
    bool changed = false;
    switch (edit) {
    case ProfileEdit::Set: changed = SetProfileValue(profile.document, section, key, value); break;
    case ProfileEdit::RemoveKey: changed = RemoveProfileKey(profile.document, section, key); break;
    case ProfileEdit::RemoveSection:
        changed = RemoveProfileSection(profile.document, section);
        break;
    }
    if (changed)
        profile.pending.push_back(std::move(e));
}

std::string ProfileReadProblem(const std::string& fileName) {
    CachedProfile& profile = CachedProfileFor(fileName.c_str());
    if (profile.path.empty())
        return "no drive holds " + fileName;
    if (profile.readError)
        return "cannot read " + profile.path + ": " + ReadErrorText(profile.readError);
    return {};
}

bool FlushProfile(const std::string& fileName, std::string* error) {
    return Flush(CachedProfileFor(fileName.c_str()), error);
}

void ProfileRevalidate() {
    Cache& c = cache();
    c.lastBare = nullptr;
    for (auto& [path, profile] : c.profiles)
        Revalidate(*profile);
}

bool ProfileFlush() {
    bool all = true;
    for (auto& [path, profile] : cache().profiles)
        all = Flush(*profile, nullptr) && all;
    return all;
}

std::vector<std::string> ProfileSections(const std::string& fileName) {
    return ProfileSectionNames(CachedProfileFor(fileName.c_str()).document);
}

std::vector<std::string> ProfileKeys(const std::string& fileName, const std::string& section) {
    return ProfileKeyNames(CachedProfileFor(fileName.c_str()).document, section);
}

void ResetProfilesForTests() {
    Cache& c = cache();
    c.lastBare = nullptr;
    c.lastBareName.clear();
    c.profiles.clear();
}

} // namespace tolvex
