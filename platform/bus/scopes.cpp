// StartTransientUnit for each started program, sent without waiting: the program already
// runs, and the manager moves it when it has made the scope.
#include "platform/bus/scopes.h"
#include "platform/ascii.h"
#include "platform/bus/bus.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/program_start.h"

#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace tolvex::bus {
namespace {

// Asks systemd to put each started program into a transient scope unit. ScopePlacer hears of a
// finished start, builds a unit name and calls Place, which sends the request on the session bus;
// the reply arrives later in OnPlaced. That either traces the outcome or calls Place once more for
// the user bus. A failure ends in the launch trace and leaves the program as it is.
const Method kStartTransientUnit{"org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                 "org.freedesktop.systemd1.Manager", "StartTransientUnit"};
constexpr size_t kMaxNamePart = 100; // unit names end at 255 bytes

std::string RandomHex() {
    unsigned char bytes[8] = {};
    // GRND_NONBLOCK makes the call fail rather than hold up the start while the kernel's pool is
    // not ready; rand then fills in, as the name only has to differ from other units.
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != sizeof bytes)
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(std::rand());
    char hex[sizeof bytes * 2 + 1];
    // Each write puts two digits and a zero, and the next one overwrites that zero; the last lands
    // in hex[16].
    for (size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    return hex;
}

int WriteScope(sd_bus_message* call, const std::string& unit, const std::string& name, pid_t pid) {
    std::string description = name + " started by Tolvex";
    // The appends must follow the method's signature ssa(sv)a(sa(sv)) in order. Mode "fail"
    // refuses the job if it conflicts with one already queued.
    int result = sd_bus_message_append(call, "ss", unit.c_str(), "fail");
    if (result >= 0)
        result =
            sd_bus_message_append(call, "a(sv)", 4, "PIDs", "au", 1, static_cast<uint32_t>(pid),
                                  "Description", "s", description.c_str(), "Slice", "s",
                                  "app.slice", "CollectMode", "s", "inactive-or-failed");
    // The list of auxiliary units must be present even when it is empty.
    if (result >= 0)
        result = sd_bus_message_append(call, "a(sa(sv))", 0);
    return result;
}

bool NobodyAnswers(sd_bus_message* reply) {
    return sd_bus_message_is_method_error(reply, "org.freedesktop.DBus.Error.ServiceUnknown") ||
           sd_bus_message_is_method_error(reply, "org.freedesktop.DBus.Error.NameHasNoOwner");
}

struct Placement {
    ProgramStart start; // what the trace names
    std::string unit;
    std::string name;
};

void Place(Bus bus, Placement placement);

// A session bus without a manager leaves the user bus to ask, when it is another bus.
void OnPlaced(Bus bus, const Placement& placement, sd_bus_message* reply) {
    if (!sd_bus_message_is_method_error(reply, nullptr)) {
        TraceLaunch(placement.start, "in scope " + placement.unit);
        return;
    }
    // Only a session bus attempt can lead to a second one, so this cannot go round in circles.
    // Equal connections mean both names share a bus that has already answered.
    if (bus == Bus::Session && NobodyAnswers(reply) && Connection(Bus::User) &&
        Connection(Bus::User) != Connection(Bus::Session)) {
        Place(Bus::User, placement);
        return;
    }
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    TraceLaunch(placement.start,
                std::string("no scope: ") + (NobodyAnswers(reply) ? "no service manager on the bus"
                                             : error->message     ? error->message
                                                                  : error->name));
}

void Place(Bus bus, Placement placement) {
    CallOptions options;
    options.autoStart = false;
    auto write = [&](sd_bus_message* call) {
        return WriteScope(call, placement.unit, placement.name, placement.start.pid);
    };
    // The reply handler copies the placement because it runs after Place has returned. When the
    // call cannot be sent no reply follows, so the trace is written here.
    if (!CallAsync(
            bus, kStartTransientUnit, write,
            [bus, placement](sd_bus_message* reply) { OnPlaced(bus, placement, reply); }, nullptr,
            options))
        TraceLaunch(placement.start, "no scope: no session or user bus");
}

class ScopePlacer : public StartWatcher {
  public:
    void Finished(const ProgramStart& start) override {
        // Without a process id there is nothing to move into a scope.
        if (!start.pid)
            return;
        std::string name = FileNameOf(start.path);
        Place(Bus::Session, Placement{start, ScopeUnitName(start.path, RandomHex()), name});
    }
};

} // namespace

std::string UnitNamePart(const std::string& text) {
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Room for the longest piece, a four-character escape such as \x2d, and its zero.
        char piece[5] = {static_cast<char>(c), '\0'};
        // A dot is escaped only in first place: "my-app.sh" gives "my\x2dapp.sh", and ".run" gives
        // "\x2erun".
        if (!IsAsciiAlnum(c) && c != ':' && c != '_' && (c != '.' || i == 0))
            std::snprintf(piece, sizeof piece, "\\x%02x", c);
        // With 98 bytes filled, an escape would make 102, so the name ends at 98.
        if (part.size() + std::strlen(piece) > kMaxNamePart) // never half an escape
            break;
        part += piece;
    }
    return part;
}

// With RandomHex's 16 digits the name has at most 11 + 100 + 1 + 16 + 6 = 134 bytes, and two
// starts of one program get different units.
std::string ScopeUnitName(const std::string& programPath, const std::string& random) {
    return "app-tolvex-" + UnitNamePart(FileNameOf(programPath)) + "-" + random + ".scope";
}

void PlaceStartsInScopes() {
    static ScopePlacer placer;
    AddStartWatcher(&placer);
}

} // namespace tolvex::bus
