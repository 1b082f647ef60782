// One line "pid N", then one unbind command a line. The lock is flock on the open file:
// it goes with the process, however it ends.
#include "platform/compositor/binding_record.h"
#include "platform/kernel/path_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex::compositor {
namespace {

// A record is a few hundred lines at most; a longer file is no record of ours.
constexpr off_t kMaxRecordSize = 4 << 20;

} // namespace

std::string BindingRecordPath(const std::string& controlSocket,
                              const std::string& compositorSocket) {
    return FolderOf(controlSocket) + "/" + FileNameOf(compositorSocket) + ".bindings";
}

BindingRecord::~BindingRecord() {
    if (fd_ >= 0)
        close(fd_);
}

// Never through a link, and only a file of our own: the folder of a --socket may be
// anyone's.
BindingRecord::Taken BindingRecord::Take(const std::string& path, std::string* why) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        info.st_size > kMaxRecordSize) {
        *why = path + ": " + (fd < 0 ? std::strerror(errno) : "not a record file of this user's");
        if (fd >= 0)
            close(fd);
        return Taken::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        fd_ = fd;
        std::string text = Text();
        close(fd);
        fd_ = -1;
        *why = text.rfind("pid ", 0) == 0 ? text.substr(4, text.find('\n') - 4) : "unknown";
        return busy ? Taken::Busy : Taken::Failed;
    }
    // The holder before may have removed the file between our open and our lock.
    struct stat now {};
    if (stat(path.c_str(), &now) != 0 || now.st_ino != info.st_ino || now.st_dev != info.st_dev) {
        close(fd);
        return Take(path, why);
    }
    fd_ = fd;
    path_ = path;
    return Taken::Held;
}

std::string BindingRecord::Text() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd_, buffer, sizeof buffer, at);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
        at += got;
        if (text.size() > size_t(kMaxRecordSize))
            return "";
    }
    return text;
}

std::vector<SwayBinding> BindingRecord::Read() const {
    std::vector<SwayBinding> bindings;
    if (fd_ < 0)
        return bindings;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);)
        if (std::optional<SwayBinding> binding = BindingOfUnbindCommand(line))
            bindings.push_back(*binding);
    return bindings;
}

bool BindingRecord::Write(const std::vector<SwayBinding>& bindings, std::string* why) {
    if (fd_ < 0)
        return false;
    std::string text = "pid " + std::to_string(getpid()) + "\n";
    for (const SwayBinding& binding : bindings)
        text += UnbindCommand(binding) + "\n";
    if (ftruncate(fd_, 0) != 0 ||
        pwrite(fd_, text.data(), text.size(), 0) != ssize_t(text.size()) || fdatasync(fd_) != 0) {
        *why = path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void BindingRecord::Remove() {
    if (fd_ < 0)
        return;
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
}

} // namespace tolvex::compositor
