// Parsed profiles kept in memory, checked against their files once per input and written
// back whole before the platform waits for input.
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/file_handles.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/plain_file.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/save_reports.h"
#include "platform/kernel/settings_lock.h"
#include "platform/kernel/windows_directory.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tolvex {

namespace {

struct PendingEdit {
    ProfileEdit edit;
    std::string section, key, value;
};

} // namespace

struct CachedProfile {
    std::string path;
    ProfileDocument document;
    FileIdentity identity;
    std::string readProblem; // why a file that exists cannot be read; empty when it can
    uint64_t writes = 0;     // the settings lock's count of writes that the document has seen
    std::vector<PendingEdit> pending;        // in the order they were made
    std::optional<std::string> writeProblem; // checked once per input
    // Writes to a file that cannot be read: seen by this process while the file stays so,
    // never written over it.
    std::vector<PendingEdit> unkept;
    std::set<std::pair<std::string, std::string>> unsaved; // the keys of both, a section's as ""
};

namespace {

// The changes of every profile not yet in its file, for a handler of a signal to read.
std::atomic<size_t> g_unsavedChanges{0};

std::pair<std::string, std::string> ChangedName(const PendingEdit& e) {
    return {e.section, e.edit == ProfileEdit::RemoveSection ? std::string() : e.key};
}

void Track(CachedProfile& profile, const PendingEdit& e) {
    if (profile.unsaved.insert(ChangedName(e)).second)
        ++g_unsavedChanges;
}

// After pending or unkept edits went away.
void Retrack(CachedProfile& profile) {
    g_unsavedChanges -= profile.unsaved.size();
    profile.unsaved.clear();
    for (const auto* edits : {&profile.pending, &profile.unkept})
        for (const PendingEdit& e : *edits)
            Track(profile, e);
}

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

// Reads a file whole; the identity is that of the bytes read. Empty when the file could
// be read or is missing, else why not. A FIFO or a device in its place is never waited on,
// and a link is followed only when it and its file are the user's own (a dotfile manager's).
std::string ReadFile(const std::string& path, std::string* bytes, FileIdentity* identity) {
    *identity = {};
    std::string why;
    int fd = OpenPlainFile(path, O_RDONLY, Links::OwnOnly, &why);
    if (fd < 0)
        return errno == ENOENT ? std::string() : why;
    struct stat info;
    int error = fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0) {
        *identity = IdentityOf(info);
        error = ReadAll(fd, size_t(info.st_size), bytes);
    }
    close(fd);
    return error ? std::strerror(error) : std::string();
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
    profile.readProblem = ReadFile(profile.path, &bytes, &profile.identity);
    bool readable = profile.readProblem.empty();
    profile.document = ParseProfile(readable ? std::move(bytes) : std::string());
    if (readable && !profile.unkept.empty()) {
        profile.unkept.clear(); // the file's own content wins over what was never kept
        Retrack(profile);
    }
    for (const PendingEdit& e : profile.pending)
        Apply(profile.document, e);
    for (const PendingEdit& e : profile.unkept)
        Apply(profile.document, e);
}

// A file that cannot be read is read again at every input, so that the bar sees it as
// soon as it can be.
void Revalidate(CachedProfile& profile) {
    if (CurrentIdentity(profile.path) != profile.identity || !profile.readProblem.empty())
        Reload(profile);
}

struct FlushFailure {
    std::string why;    // the whole text, for a caller that reports it itself
    std::string reason; // why, without the file's name
    bool lock = false;  // the settings lock could not be had
};

bool Fail(FlushFailure* failure, const std::string& what, const std::string& path,
          const std::string& reason) {
    *failure = {what + " " + path + ": " + reason, reason, false};
    return false;
}

// Whether a replacement of the file could be made, without making one: a folder we may
// write, and no directory, device or plain file standing where a folder or the file must be.
// Empty when it could, else why not.
std::string WriteReason(const std::string& path) {
    if (path.empty())
        return "no drive holds the file";
    std::string target = ReplacedPath(path);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return KindOfFile(info.st_mode);
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    }
    std::string folder = FolderOf(target);
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return {};
}

// How often a flush reads the file again because a writer without the lock (an editor)
// renamed its own file over it in the meantime, before it gives up until the next flush.
constexpr int kMergeRounds = 16;

// Under the settings lock: the file as it is now, this process's changes over it, the
// replacement. Another writer's flush in between is read back first, so neither is lost;
// so is a file that a writer without the lock put in place while this one was written.
bool Flush(CachedProfile& profile, bool patient, FlushFailure* failure) {
    if (profile.pending.empty())
        return true;
    if (std::string reason = WriteReason(profile.path); !reason.empty())
        return Fail(failure, "cannot write", profile.path, reason);
    SettingsLock lock(LockFolder(profile.path), patient);
    if (!lock.held()) {
        *failure = {lock.problem(), lock.problem(), true};
        return false;
    }
    uint64_t writes = lock.Writes();
    if (CurrentIdentity(profile.path) != profile.identity || writes != profile.writes ||
        !profile.readProblem.empty() || !profile.unkept.empty())
        Reload(profile, writes);
    profile.writes = lock.CountWrite();
    for (int round = 0; round < kMergeRounds; ++round) {
        if (!profile.readProblem.empty())
            return Fail(failure, "cannot read", profile.path, profile.readProblem);
        struct stat written;
        switch (ReplaceFileIfUnchanged(profile.path, SerializeProfile(profile.document),
                                       profile.identity, &written)) {
        case Replacement::Done:
            profile.identity = IdentityOf(written);
            profile.pending.clear();
            Retrack(profile);
            return true;
        case Replacement::Failed:
            return Fail(failure, "cannot write", profile.path, strerror(errno));
        case Replacement::Changed: Reload(profile, profile.writes); break;
        }
    }
    return Fail(failure, "cannot write", profile.path, "the file kept changing while it was saved");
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
    if (!changed)
        return;
    Track(profile, e);
    (lasting ? profile.pending : profile.unkept).push_back(std::move(e));
}

std::string ProfileReadProblem(const std::string& fileName) {
    CachedProfile& profile = CachedProfileFor(fileName.c_str());
    if (profile.path.empty())
        return "no drive holds " + fileName;
    if (!profile.readProblem.empty())
        return "cannot read " + profile.path + ": " + profile.readProblem;
    return {};
}

bool ProfileReadable(CachedProfile& profile) {
    return profile.readProblem.empty();
}

void ReportUnreadableProfile(const std::string& fileName) {
    CachedProfile& profile = CachedProfileFor(fileName.c_str());
    ReportUnreadable(profile.path, profile.readProblem);
}

bool FlushProfile(const std::string& fileName, std::string* error) {
    FlushFailure failure;
    bool flushed = Flush(CachedProfileFor(fileName.c_str()), true, &failure);
    if (error)
        *error = failure.why;
    return flushed;
}

std::string ProfileWriteProblem(CachedProfile& profile) {
    if (!profile.writeProblem) {
        std::string reason = WriteReason(profile.path);
        profile.writeProblem =
            reason.empty() ? reason : "cannot write " + profile.path + ": " + reason;
    }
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

// The platform's own flushes: nobody else hears of their result, so they tell it.
bool FlushAll(bool patient) {
    bool all = true;
    for (auto& [path, profile] : cache().profiles) {
        ReportUnreadable(path, profile->readProblem);
        bool had = !profile->pending.empty();
        FlushFailure failure;
        if (Flush(*profile, patient, &failure)) {
            if (had)
                ReportSaved(path);
            continue;
        }
        all = false;
        ReportSaveFailed(path, failure.reason);
    }
    CommitWrittenHandles();
    return all;
}

} // namespace

bool ProfileFlush() {
    return FlushAll(false);
}

bool ProfileFlushBeforeExit() {
    return FlushAll(true);
}

size_t ReportUnsavedProfiles() {
    size_t total = 0;
    for (auto& [path, profile] : cache().profiles) {
        size_t changes = profile->unsaved.size();
        if (changes > 0)
            ReportUnsavedAtEnd(path, changes);
        total += changes;
    }
    return total;
}

std::vector<std::string> ProfileSections(const std::string& fileName) {
    return ProfileSectionNames(CachedProfileFor(fileName.c_str()).document);
}

std::vector<std::string> ProfileKeys(const std::string& fileName, const std::string& section) {
    return ProfileKeyNames(CachedProfileFor(fileName.c_str()).document, section);
}

size_t UnsavedChangesNow() {
    return g_unsavedChanges.load(std::memory_order_relaxed);
}

void ResetProfilesForTests() {
    g_unsavedChanges = 0;
    Cache& c = cache();
    c.lastBare = nullptr;
    c.lastBareName.clear();
    c.profiles.clear();
}

} // namespace tolvex
