// One sd-bus connection a bus, its descriptor and its time-out watched by the message loop.
#include "platform/bus/connections.h"
#include "platform/ascii.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"
#include "platform/user/watched_timer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace tolvex::bus {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps at most two sd-bus connections, session and user, and lets the message loop drive them.
// Connection picks a link and Reach opens it on demand; Rearm then hands its descriptor, events
// and time-out to the loop, which comes back through Serve or OnTimeout into Process. Process runs
// sd-bus until nothing is left to do and then either rearms the link or closes it through Lose.
// Both links live in one static without a lock, and messages queued outside a handler need
// ServeLater so that the loop waits for the right events.
constexpr auto kRetryPause = std::chrono::seconds(1);
constexpr int kExitFlushMs = 250;

struct Link {
    explicit Link(const char* busName) : name(busName) {}
    const char* name; // for the line on standard error
    sd_bus* connection = nullptr;
    WatchedTimer timer; // for the time-out sd-bus asks for
    // True while Process is inside sd_bus_process; ServeLater then does nothing, since Process
    // rearms the link itself when it is done.
    bool serving = false;
    bool told = false; // a failure was told; quiet until the bus works again
    // Start of the latest attempt, successful or not; empty before the first one, which is
    // therefore not held back.
    std::optional<Clock::time_point> lastTry;
};

struct Links {
    std::array<Link, 2> links{Link("session"), Link("user")};
    bool ending = false;
    bool flushAtExit = false;
};

Links& TheLinks() {
    static Links links;
    return links;
}

// Bytes other than these are %-escaped in a D-Bus address.
std::string EscapedAddressValue(const std::string& value) {
    std::string escaped;
    for (unsigned char c : value) {
        // strchr also finds the zero that ends its list, so a zero byte is ruled out first and
        // gets escaped. A space becomes %20.
        if (IsAsciiAlnum(c) || (c && std::strchr("-_/.\\*", c))) {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            escaped += hex;
        }
    }
    return escaped;
}

// $XDG_RUNTIME_DIR/bus when that socket exists; empty when there is no user bus at all.
std::string UserAddress() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "";
    std::string path = std::string(runtime) + "/bus";
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return "";
    return "unix:path=" + EscapedAddressValue(path);
}

std::string SessionAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address ? address : UserAddress();
}

// Null when no open link has this connection; a null argument finds nothing, although unopened
// links hold null too.
Link* FindLink(sd_bus* connection) {
    for (Link& link : TheLinks().links)
        if (link.connection && link.connection == connection)
            return &link;
    return nullptr;
}

void Serve(int descriptor, void* context);

void Rearm(Link& link) {
    int descriptor = sd_bus_get_fd(link.connection);
    // sd-bus asks for POLLOUT only while output waits, so the events are read afresh at each call.
    int events = sd_bus_get_events(link.connection);
    if (descriptor < 0 || events < 0)
        return;
    WatchDescriptor(descriptor, Serve, &link, static_cast<short>(events));
    link.timer.Watch();
    // The time-out is a point on the monotonic clock in microseconds, not a duration; UINT64_MAX
    // means there is none.
    uint64_t at = UINT64_MAX;
    if (sd_bus_get_timeout(link.connection, &at) < 0 || at == UINT64_MAX)
        link.timer.Disarm();
    else
        link.timer.ArmAt(at);
}

void Close(Link& link) {
    if (link.connection) {
        // The descriptor belongs to the connection: the loop lets go of it before the close, after
        // which its number may be reused.
        if (int descriptor = sd_bus_get_fd(link.connection); descriptor >= 0)
            UnwatchDescriptor(descriptor);
        sd_bus_close_unref(link.connection);
        link.connection = nullptr;
    }
    link.timer.Close();
}

// Closing leaves the link empty, so a later Reach can open it again; only Open, on success, lets
// the next failure be told.
void Lose(Link& link) {
    Close(link);
    if (!link.told)
        Warn("the %s bus went away; notifications, scopes and the portal are off until it is back",
             link.name);
    link.told = true;
}

// Handlers must not run a nested message loop: the connection is not served again until
// they return.
void Process(Link& link) {
    link.serving = true;
    int result;
    // One call handles at most one step, and messages already read into sd-bus do not make the
    // descriptor readable again, so it runs until it returns 0 or an error.
    do {
        result = sd_bus_process(link.connection, nullptr);
    } while (result > 0);
    link.serving = false;
    if (result < 0 || sd_bus_is_open(link.connection) <= 0)
        Lose(link);
    else
        Rearm(link);
}

void Serve(int, void* context) {
    Process(*static_cast<Link*>(context));
}

void OnTimeout(void* context) {
    Process(*static_cast<Link*>(context));
}

// What is still queued is written before the process ends, within a short time.
void FlushAtExit() {
    TheLinks().ending = true;
    // Both links share this one deadline: if the session bus uses 200 ms, the user bus has 50 ms
    // left.
    auto deadline = Clock::now() + std::chrono::milliseconds(kExitFlushMs);
    for (Link& link : TheLinks().links) {
        while (link.connection && sd_bus_is_open(link.connection) > 0 && Clock::now() < deadline) {
            if (sd_bus_process(link.connection, nullptr) > 0)
                continue;
            int events = sd_bus_get_events(link.connection);
            // Without POLLOUT nothing is waiting to be written, and answers are not waited for.
            if (events < 0 || !(events & POLLOUT))
                break;
            auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            // The deadline may pass after the loop's check; a negative rest cast to unsigned would
            // be an almost endless wait, hence the 0.
            sd_bus_wait(link.connection, static_cast<uint64_t>(std::max<int64_t>(left.count(), 0)));
        }
    }
}

bool Open(Link& link, const std::string& address) {
    link.lastTry = Clock::now();
    // Stays null if sd_bus_new fails, which sd_bus_unref below accepts.
    sd_bus* connection = nullptr;
    int result = sd_bus_new(&connection);
    if (result >= 0)
        result = sd_bus_set_address(connection, address.c_str());
    if (result >= 0)
        result = sd_bus_set_bus_client(connection, 1);
    if (result >= 0)
        result = sd_bus_start(connection);
    if (result < 0) {
        sd_bus_unref(connection);
        if (!link.told)
            Warn("cannot reach the %s bus at %s: %s; what needs it is off", link.name,
                 address.c_str(), std::strerror(-result));
        link.told = true;
        return false;
    }
    link.connection = connection;
    link.timer.Open(OnTimeout, &link);
    link.told = false;
    // Registered once, after the static links were built, so the handler runs before they are
    // destroyed.
    if (!TheLinks().flushAtExit) {
        TheLinks().flushAtExit = true;
        std::atexit(FlushAtExit);
    }
    Rearm(link);
    return true;
}

sd_bus* Reach(Link& link, const std::string& address) {
    if (link.connection || address.empty() || TheLinks().ending)
        return link.connection;
    // After a failure at 0 s, a call at 0.4 s gets null without an attempt and one at 1.2 s tries
    // again.
    if (link.lastTry && Clock::now() - *link.lastTry < kRetryPause)
        return nullptr;
    return Open(link, address) ? link.connection : nullptr;
}

} // namespace

sd_bus* Connection(Bus bus) {
    std::string session = SessionAddress();
    if (bus == Bus::Session)
        return Reach(TheLinks().links[0], session);
    std::string user = UserAddress();
    // Equal address texts mean one bus, so both names share the first link. This is the case when
    // DBUS_SESSION_BUS_ADDRESS is unset, as both then come from UserAddress.
    if (user == session)
        return Reach(TheLinks().links[0], session);
    return Reach(TheLinks().links[1], user);
}

void ServeLater(sd_bus* connection) {
    Link* link = FindLink(connection);
    if (link && !link->serving)
        Rearm(*link);
}

bool Ending() {
    return TheLinks().ending;
}

// Clears the retry pause too, so the next Connection tries at once; flushAtExit stays set because
// the exit handler remains registered.
void ResetBusesForTests() {
    for (Link& link : TheLinks().links) {
        Close(link);
        link.told = false;
        link.lastTry.reset();
    }
}

} // namespace tolvex::bus
