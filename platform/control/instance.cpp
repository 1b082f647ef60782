// The bar of a socket: a lock beside the socket that makes the instance, the listening
// socket, and both kept in their place. A socket, lock or private folder removed while the
// host runs (a cleaner, a user's rm) is made again, so that a later start still finds this
// bar rather than opening a second one.
#include "platform/control/control.h"
#include "platform/control/server_parts.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/path_names.h"
#include "platform/user/input_sources.h"
#include "platform/user/watched_timer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace control {
namespace {

// A removal is looked at once it has settled, so that an rm -r of the folder is not raced.
constexpr auto kSettle = std::chrono::milliseconds(250);

struct Place {
    std::string path, lockPath, folder;
    bool ownFolder = false; // the folder is private to this user: made again when removed
    RequestHandler handler = nullptr;
    int lock = -1;
    int listening = -1;
    struct stat socketFile {
    }, lockFile{}; // what this host made and holds

    int changes = -1;            // inotify on the folder
    tolvex::WatchedTimer settle; // looks once the changes have settled
};

Place& ThePlace() {
    static Place place;
    return place;
}

// The file at the path is still that one.
bool StillThere(const std::string& path, const struct stat& file) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && info.st_dev == file.st_dev &&
           info.st_ino == file.st_ino;
}

// A host that ends removes its lock file while it holds the lock, so a lock taken on a file
// that is no longer the one at the path is worth nothing: it is taken again on the new one.
Instance TakeLock(Place& place, std::string* error) {
    for (;;) {
        int lock = open(place.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            *error = "cannot open " + place.lockPath + ": " + std::strerror(errno);
            return Instance::Failed;
        }
        struct stat info;
        if (flock(lock, LOCK_EX | LOCK_NB) != 0 || fstat(lock, &info) != 0) {
            int why = errno;
            close(lock);
            if (why == EWOULDBLOCK)
                return Instance::Busy;
            *error = "cannot lock " + place.lockPath + ": " + std::strerror(why);
            return Instance::Failed;
        }
        if (StillThere(place.lockPath, info)) {
            if (place.lock >= 0)
                close(place.lock);
            place.lock = lock;
            place.lockFile = info;
            return Instance::Taken;
        }
        close(lock);
    }
}

void StopListening(Place& place) {
    if (place.listening < 0)
        return;
    StopAccepting(place.listening);
    close(place.listening);
    place.listening = -1;
}

// Holding the lock, any socket found at the path is one that its host left behind.
bool Listen(Place& place, std::string* error) {
    const std::string& path = place.path;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            *error = path + " exists and is not a socket";
            return false;
        }
        unlink(path.c_str());
    }
    int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    mode_t mask = umask(0177);
    bool bound = listening >= 0 &&
                 bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    if (!bound || listen(listening, 16) != 0 || lstat(path.c_str(), &info) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        if (listening >= 0)
            close(listening);
        return false;
    }
    StopListening(place);
    place.listening = listening;
    place.socketFile = info;
    AcceptConnections(listening, place.handler);
    return true;
}

// Only the socket this host made is removed: a later host may already have replaced it.
void RemoveSocket() {
    Place& place = ThePlace();
    if (!place.path.empty() && StillThere(place.path, place.socketFile))
        unlink(place.path.c_str());
    place.path.clear();
}

void StopWatching(Place& place) {
    if (place.changes >= 0) {
        tolvex::UnwatchDescriptor(place.changes);
        close(place.changes);
        place.changes = -1;
    }
    place.settle.Close();
}

// The bar goes on without its socket; a later start then opens a bar of its own.
void GiveUp(Place& place, const std::string& why) {
    tolvex::Warn("%s; the bar runs without a control socket", why.c_str());
    StopWatching(place);
    DropConnections();
    StopListening(place);
    if (place.lock >= 0)
        close(place.lock);
    place.lock = -1;
    place.path.clear();
}

void WatchFolder(Place& place) {
    inotify_add_watch(place.changes, place.folder.c_str(),
                      IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

// Makes again what is gone, in the order a second start looks for it: the folder, the
// lock, then the socket.
void Restore(Place& place) {
    bool folderThere = IsPrivateFolder(place.folder) || !place.ownFolder;
    bool lockThere = StillThere(place.lockPath, place.lockFile);
    bool socketThere = StillThere(place.path, place.socketFile);
    if (lockThere && socketThere)
        return;
    const std::string& removed = !folderThere ? place.folder
                                 : !lockThere ? place.lockPath
                                              : place.path;
    std::string why;
    if (place.ownFolder && !MakePrivateFolder(place.folder, &why))
        return GiveUp(place, removed + " was removed and cannot be made again: " + why);
    if (!lockThere) {
        Instance taken = TakeLock(place, &why);
        if (taken == Instance::Busy)
            why = "another host took " + place.path + " after " + removed + " was removed";
        if (taken != Instance::Taken)
            return GiveUp(place, why);
    }
    if (!socketThere && !Listen(place, &why))
        return GiveUp(place, why);
    WatchFolder(place);
    tolvex::Warn("%s was removed; it is made again", removed.c_str());
}

void OnSettled(void*) {
    Restore(ThePlace());
}

void OnChanges(int changes, void*) {
    alignas(inotify_event) char events[4096];
    while (read(changes, events, sizeof events) > 0) {
    }
    ThePlace().settle.ArmOnce(kSettle);
}

// Without inotify the bar still runs; only a removal goes unnoticed then.
void StartWatching(Place& place) {
    place.changes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool settles = place.settle.Open(OnSettled, nullptr);
    if (place.changes < 0 || !settles) {
        tolvex::Warn("cannot watch %s for its removal: %s", place.folder.c_str(),
                     std::strerror(errno));
        StopWatching(place);
        return;
    }
    WatchFolder(place);
    tolvex::WatchDescriptor(place.changes, OnChanges, nullptr);
    place.settle.Watch();
}

} // namespace

Instance Serve(const std::string& path, RequestHandler handler, std::string* error) {
    Place& place = ThePlace();
    place.path = path;
    place.lockPath = path + ".lock";
    place.folder = tolvex::FolderOf(path);
    place.ownFolder = IsPrivateFolder(place.folder);
    place.handler = handler;
    Instance taken = TakeLock(place, error);
    if (taken != Instance::Taken) {
        place.path.clear();
        return taken;
    }
    if (!Listen(place, error)) {
        place.path.clear();
        return Instance::Failed;
    }
    StartWatching(place);
    static bool registered = false;
    if (!registered)
        registered = std::atexit(RemoveSocket) == 0;
    return Instance::Taken;
}

void StopServing() {
    Place& place = ThePlace();
    StopWatching(place);
    DropConnections();
    TellCountedRefusals();
    StopListening(place);
    RemoveSocket();
    if (place.lock >= 0) {
        // Still held: no other host can have taken it.
        if (StillThere(place.lockPath, place.lockFile))
            unlink(place.lockPath.c_str());
        close(place.lock);
    }
    place.lock = -1;
}

} // namespace control
