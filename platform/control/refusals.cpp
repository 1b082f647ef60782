// Refused connections, told at most once a second: the first at once, the next ones
// counted and told together when the second is over. A flood of them cannot fill the
// host's standard error.
#include "platform/control/server_parts.h"
#include "platform/joined.h"
#include "platform/kernel/messages.h"
#include "platform/user/watched_timer.h"

#include <set>

namespace control {
namespace {

struct Refusals {
    tolvex::WatchedTimer timer;
    bool within = false; // inside a second that began with a line
    long counted = 0;    // refused since that line
    std::set<std::string> who;
};

Refusals& TheRefusals() {
    static Refusals refusals;
    return refusals;
}

void ArmForASecond(Refusals& refusals) {
    refusals.timer.ArmOnce(std::chrono::seconds(1));
}

void TellCounted(Refusals& refusals) {
    tolvex::Warn("refused %ld more control connection%s of %s", refusals.counted,
                 refusals.counted == 1 ? "" : "s", tolvex::Joined(refusals.who, ", ").c_str());
    refusals.counted = 0;
    refusals.who.clear();
}

void OnSecondOver(void*) {
    Refusals& refusals = TheRefusals();
    if (refusals.counted == 0) {
        refusals.within = false;
        return;
    }
    TellCounted(refusals);
    ArmForASecond(refusals);
}

} // namespace

void TellRefusal(const std::string& who) {
    Refusals& refusals = TheRefusals();
    if (!refusals.timer.IsOpen() && refusals.timer.Open(OnSecondOver, nullptr))
        refusals.timer.Watch();
    if (refusals.within && refusals.timer.IsOpen()) {
        ++refusals.counted;
        refusals.who.insert(who);
        return;
    }
    tolvex::Warn("refused a control connection of %s", who.c_str());
    refusals.within = true;
    ArmForASecond(refusals);
}

void TellCountedRefusals() {
    Refusals& refusals = TheRefusals();
    if (refusals.counted > 0)
        TellCounted(refusals);
}

} // namespace control
