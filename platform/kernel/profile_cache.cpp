// Parsed profiles kept in memory, checked against their files once per input and written
// back whole before the platform waits for input.
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings_lock.h"
#include "platform/kernel/windows_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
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
    int readError = 0;   // errno of a file that exists but cannot be read
    uint64_t writes = 0; // the settings lock's count of writes that the document has seen
    std::vector<PendingEdit> pending;        // in the order they were made
    std::optional<std::string> writeProblem; // checked once per input
    bool memoryOnly = false; // holds writes refused for the file, for this session only
};

namespace {

struct Cache {
    std::unordered_map<std::string, std::unique_ptr<CachedProfile>> profiles;
    std::string lastBareName;
    CachedProfile* lastBare = nullptr;
};

void FlushAtExit() {
    ProfileFlushBeforeExit();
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

// Straight into the string; one byte to spare tells the end without another allocation.
int ReadAll(int fd, size_t expected, std::string* bytes) {
    bytes->resize(expected + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes->size())
            bytes->resize(have * 2); // the file grew while we read it
        ssize_t got = read(fd, bytes->data() + have, bytes->size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        have += size_t(got);
    }
    bytes->resize(have);
    return 0;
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
        error = ReadAll(fd, size_t(info.st_size), bytes);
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

std::string LockFolder(const std::string& path) {
    return FolderOf(ReplacedPath(path));
}

// Reads the file anew and lays the writes that have not reached it yet over it. The count
// of writes is read first: a writer counts its write before its rename, so a count read
// without the lock is never newer than the bytes read after it.
void Reload(CachedProfile& profile, std::optional<uint64_t> writes = std::nullopt) {
    profile.writes = writes ? *writes : SettingsWritesUnlocked(LockFolder(profile.path));
    std::string bytes;
    profile.readError = ReadFile(profile.path, &bytes, &profile.identity);
    profile.document = ParseProfile(profile.readError ? std::string() : std::move(bytes));
    profile.memoryOnly = false;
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

struct FlushFailure {
    std::string why;
    bool lockTimedOut = false;
};

// Under the settings lock: the file as it is now, this process's changes over it, the
// replacement. Another writer's flush in between is read back first, so neither is lost.
bool Flush(CachedProfile& profile, bool patient, FlushFailure* failure) {
    if (profile.pending.empty())
        return true;
    SettingsLock lock(LockFolder(profile.path), patient);
    if (!lock.held()) {
        *failure = {lock.problem(), lock.timedOut()};
        return false;
    }
    uint64_t writes = lock.Writes();
    if (CurrentIdentity(profile.path) != profile.identity || writes != profile.writes ||
        profile.readError || profile.memoryOnly)
        Reload(profile, writes);
    if (profile.readError) {
        failure->why = "cannot read " + profile.path + ": " + ReadErrorText(profile.readError);
        return false;
    }
    profile.writes = lock.CountWrite();
    struct stat written;
    if (!ReplaceFileAtomically(profile.path, SerializeProfile(profile.document), &written)) {
        failure->why = "cannot write " + profile.path + ": " + std::strerror(errno);
        return false;
    }
    profile.identity = IdentityOf(written);
    profile.pending.clear();
    return true;
}

// Whether a replacement of the file could be made, without making one: a folder we may
// write, and no directory, device or plain file standing where a folder or the file must be.
std::string WriteProblemOf(const std::string& path) {
    if (path.empty())
        return "no drive holds the file";
    std::string target = ReplacedPath(path);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "cannot write " + path + ": " + std::strerror(EISDIR);
        if (!S_ISREG(info.st_mode))
            return "cannot write " + path + ": " + ReadErrorText(kNotAPlainFile);
    } else if (errno != ENOENT) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    std::string folder = FolderOf(target);
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "cannot write " + path + ": " + std::strerror(errno);
    return {};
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
                 std::string_view key, std::string_view value, bool lasting) {
    PendingEdit e{edit, std::string(section), std::string(key), std::string(value)};
    bool changed = false;
    switch (edit) {
    case ProfileEdit::Set: changed = SetProfileValue(profile.document, section, key, value); break;
    case ProfileEdit::RemoveKey: changed = RemoveProfileKey(profile.document, section, key); break;
    case ProfileEdit::RemoveSection:
        changed = RemoveProfileSection(profile.document, section);
        break;
    }
    if (changed && lasting)
        profile.pending.push_back(std::move(e));
    profile.memoryOnly = profile.memoryOnly || (changed && !lasting);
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
    FlushFailure failure;
    bool flushed = Flush(CachedProfileFor(fileName.c_str()), true, &failure);
    if (error)
        *error = failure.why;
    return flushed;
}

std::string ProfileWriteProblem(CachedProfile& profile) {
    if (!profile.writeProblem)
        profile.writeProblem = WriteProblemOf(profile.path);
    return *profile.writeProblem;
}

void ProfileRevalidate() {
    Cache& c = cache();
    c.lastBare = nullptr;
    for (auto& [path, profile] : c.profiles) {
        profile->writeProblem.reset();
        Revalidate(*profile);
    }
}

namespace {

bool FlushAll(bool patient) {
    bool all = true;
    for (auto& [path, profile] : cache().profiles) {
        FlushFailure failure;
        if (Flush(*profile, patient, &failure))
            continue;
        all = false;
        // The bar has no place to show it; a stuck lock is said once, not at every input.
        if (failure.lockTimedOut)
            Warn("%s; the changes are kept until it is free", failure.why.c_str());
    }
    EndSettingsLocksOfHandles();
    return all;
}

} // namespace

bool ProfileFlush() {
    return FlushAll(false);
}

bool ProfileFlushBeforeExit() {
    return FlushAll(true);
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
