// Refused connections, told at most once a second: the first at once, the next ones
// counted and told together when the second is over. A flood of them cannot fill the
// host's standard error.
#include "platform/control/server_parts.h"
#include "platform/joined.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"

#include <cstdint>
#include <set>
#include <sys/timerfd.h>
#include <unistd.h>

namespace control {
namespace {

struct Refusals {
    int timer = -1;
    bool within = false; // inside a second that began with a line
    long counted = 0;    // refused since that line
    std::set<std::string> who;
};

Refusals& TheRefusals() {
    static Refusals refusals;
    return refusals;
}

void ArmForASecond(const Refusals& refusals) {
    itimerspec when{};
    when.it_value.tv_sec = 1;
    timerfd_settime(refusals.timer, 0, &when, nullptr);
}

void TellCounted(Refusals& refusals) {
    tolvex::Warn("refused %ld more control connection%s of %s", refusals.counted,
                 refusals.counted == 1 ? "" : "s", tolvex::Joined(refusals.who, ", ").c_str());
    refusals.counted = 0;
    refusals.who.clear();
}

void OnSecondOver(int timer, void*) {
    uint64_t expirations;
    [[maybe_unused]] ssize_t ignored = read(timer, &expirations, sizeof expirations);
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
    if (refusals.timer < 0) {
        refusals.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (refusals.timer >= 0)
            tolvex::WatchDescriptor(refusals.timer, OnSecondOver, nullptr);
    }
    if (refusals.within && refusals.timer >= 0) {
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
