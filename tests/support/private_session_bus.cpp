/*
 * Runs a dbus-daemon as a child and learns its address through a pipe: the daemon prints one line
 * once it listens, so reading that line is also the wait for it to be ready. An empty line means
 * failure, and the log then supplies the reason. The process id is 0 whenever no daemon is held,
 * which makes stopping, killing and pausing harmless before a start or after an end.
 */
#include "tests/support/private_session_bus.h"
#include "tests/support/own_process.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

PrivateSessionBus::~PrivateSessionBus() {
    Stop();
}

bool PrivateSessionBus::Available() {
    return !FindOnPath("dbus-daemon").empty();
}

namespace {

// A session bus that takes connections from every user and has no services to start.
std::string ClosedConfiguration(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

bool PrivateSessionBus::Start(const std::string& folder, std::string* why, Rules rules) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = "no pipe";
        return false;
    }
    socket_ = folder + "/bus";
    std::string log = folder + "/dbus-daemon.log";
    std::string kind = "--session";
    if (rules == Rules::Closed) {
        kind = "--config-file=" + folder + "/bus.conf";
        WriteFileBytes(folder + "/bus.conf", ClosedConfiguration(socket_));
    }
    pid_ = SpawnProgram({FindOnPath("dbus-daemon"), kind, "--nofork", "--nopidfile",
                         "--address=unix:path=" + socket_, "--print-address=3"},
                        log, pipeFds[1]);
    // Our copy of the write end must be closed before the read: while it is open, a daemon that
    // exits without printing would never bring the pipe to its end.
    close(pipeFds[1]);
    address_ = pid_ ? ReadFirstLine(pipeFds[0]) : "";
    close(pipeFds[0]);
    if (address_.empty()) {
        *why = "dbus-daemon did not start: " + ReadFileBytes(log);
        Stop();
        return false;
    }
    return true;
}

void PrivateSessionBus::Kill() {
    if (SignalOwnChild(pid_, SIGKILL)) {
        // Reaping waits until the daemon is really gone and leaves no zombie among the children
        // that a test may count.
        waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
}

void PrivateSessionBus::Pause(bool paused) {
    SignalOwnChild(pid_, paused ? SIGSTOP : SIGCONT);
}

void PrivateSessionBus::Stop() {
    StopProgram(pid_);
    pid_ = 0;
}
