// One host per user and display: the first takes the control socket, a second start asks
// it to show its bar and ends.
#include "host/host.h"
#include "platform/kernel/messages.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace host {
namespace {

// The first host takes its lock a moment before it listens.
constexpr int kHandOverTries = 50;
constexpr useconds_t kHandOverPause = 100 * 1000;

[[noreturn]] void HandOver(const std::string& path) {
    std::string error;
    for (int attempt = 0; attempt < kHandOverTries; ++attempt) {
        bool noHost = false;
        std::optional<control::Reply> reply = control::Ask(path, {"show", {}, {}}, &error, &noHost);
        if (reply && reply->ok) {
            std::printf("tolvex-host: a bar already runs on this display (%s); it shows itself\n",
                        path.c_str());
            std::exit(0);
        }
        if (reply) {
            error = reply->items.empty() ? "refused" : reply->items[0];
            break;
        }
        if (!noHost)
            break;
        usleep(kHandOverPause);
    }
    tolvex::Warn("another host holds %s but does not answer: %s", path.c_str(), error.c_str());
    std::exit(2);
}

} // namespace

// A bar that cannot have its usual socket still runs, without one; a socket asked for by
// name must be had.
std::string TakeInstanceOrHandOver(const Options& options) {
    const char* socketVariable = std::getenv("TOLVEX_SOCKET");
    const bool named = options.socket || (socketVariable && *socketVariable);
    if (options.script && !named) {
        return "";
    }
    std::string error;
    std::string path = control::SocketPath(options.socket.value_or(""),
                                           control::DisplaySocketName(options.display), &error);
    control::Instance instance = control::Instance::Failed;
    if (!path.empty()) {
        instance = control::Serve(path, AnswerRequest, &error);
    }
    if (instance == control::Instance::Taken) {
        return path;
    }
    if (instance == control::Instance::Busy) {
        HandOver(path);
    }
    tolvex::Warn("%s%s", error.c_str(), named ? "" : "; the bar runs without a control socket");
    if (named) {
        std::exit(2);
    }
    return "";
}

void StopInstance() {
    control::StopServing();
}

} // namespace host
