// One host per user and display: the first takes the control socket, a second start asks
// it to show its bar and ends.
#include "host/host.h"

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
    std::fprintf(stderr, "tolvex-host: another host holds %s but does not answer: %s\n",
                 path.c_str(), error.c_str());
    std::exit(2);
}

} // namespace

void TakeInstanceOrHandOver(const Options& options) {
    if (options.script && !options.socket) {
        return;
    }
    std::string error;
    std::string path = control::SocketPath(options.socket.value_or(""),
                                           control::DisplaySocketName(options.display), &error);
    if (path.empty()) {
        std::fprintf(stderr, "tolvex-host: %s\n", error.c_str());
        std::exit(2);
    }
    switch (control::Serve(path, AnswerRequest, &error)) {
    case control::Instance::Taken: return;
    case control::Instance::Busy: HandOver(path);
    case control::Instance::Failed:
        std::fprintf(stderr, "tolvex-host: %s\n", error.c_str());
        std::exit(2);
    }
}

void StopInstance() {
    control::StopServing();
}

} // namespace host
