// One Wayland connection, opened at the first start, kept for the next; nothing else of
// Wayland is spoken here.
#include "platform/compositor/activation_tokens.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/program_start.h"

#include "xdg-activation-v1-client-protocol.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <wayland-client.h>

namespace tolvex::compositor {
namespace {

// Fetches an activation token from the Wayland compositor before a program starts and puts it into
// the program's environment. Preparing calls Ask, which has Connect open the connection if none is
// held, sends a token request and runs DispatchUntil until the listener has stored the answer. A
// failed wait closes the connection, so the next start begins anew. The limit holds for each wait:
// a first start waits for the registry and then for the token, up to 400 ms together.
constexpr auto kWaitAtMost = std::chrono::milliseconds(200);

// Dispatches the connection's events until done() holds; false when the time runs out or
// the connection fails.
bool DispatchUntil(wl_display* display, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kWaitAtMost;
    while (!done()) {
        // Reading cannot be announced while events are still queued, so those are dispatched
        // first.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        // Requests sit in a client buffer until flushed; without this the compositor might never
        // see what is being waited for.
        wl_display_flush(display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{wl_display_get_fd(display), POLLIN, 0};
        // The check on left comes first because poll takes a negative time as no limit.
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            // A successful prepare_read must be followed by a read or a cancel, or later reads can
            // block.
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

class TokenSource : public StartWatcher {
  public:
    ~TokenSource() override { Close(); }

    void Preparing(ProgramStart& start) override {
        // Needed because wl_display_connect(nullptr) would otherwise try the default name
        // "wayland-0".
        if (!std::getenv("WAYLAND_DISPLAY")) {
            start.notes.push_back("no activation token: not on Wayland");
            return;
        }
        std::string why;
        std::optional<std::string> token = Ask(FileNameOf(start.path), &why);
        if (!token) {
            start.notes.push_back("no activation token: " + why);
            return;
        }
        // The start goes on without a token when none came; only the notes tell the difference.
        start.environment.push_back("XDG_ACTIVATION_TOKEN=" + *token);
        start.notes.push_back("activation token " + *token);
    }

  private:
    static void OnGlobal(void* self, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t) {
        auto* source = static_cast<TokenSource*>(self);
        // Runs for each global the compositor announces; the first match is bound, at version 1,
        // and a second would otherwise leak the first.
        if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !source->activation_)
            source->activation_ = static_cast<xdg_activation_v1*>(
                wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
    // libwayland aborts on an event whose listener entry is null, so even an ignored event needs a
    // function.
    static void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}
    static void OnSynced(void* done, wl_callback*, uint32_t) { *static_cast<bool*>(done) = true; }
    static void OnToken(void* into, xdg_activation_token_v1*, const char* token) {
        *static_cast<std::optional<std::string>*>(into) = token;
    }

    bool Connect(std::string* why) {
        if (display_)
            return true;
        display_ = wl_display_connect(nullptr);
        if (!display_) {
            *why = "cannot reach the compositor (WAYLAND_DISPLAY)";
            return false;
        }
        // Static because libwayland keeps the pointer to the listener, not a copy.
        static const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemoved};
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistry, this);
        bool synced = false;
        static const wl_callback_listener kSync{OnSynced};
        // The compositor answers requests in order, so once this callback fires the present
        // globals have been announced, and a null activation_ means the protocol is missing.
        wl_callback* sync = wl_display_sync(display_);
        wl_callback_add_listener(sync, &kSync, &synced);
        bool answered = DispatchUntil(display_, [&] { return synced; });
        // Destroyed before returning in either case: a late event would otherwise write into the
        // local synced.
        wl_callback_destroy(sync);
        if (!answered || !activation_) {
            *why = answered ? "the compositor hands out none" : "the compositor did not answer";
            // A held display_ counts as connected at the next call, so a half-made connection must
            // not stay.
            Close();
            return false;
        }
        return true;
    }

    std::optional<std::string> Ask(const std::string& appId, std::string* why) {
        if (!Connect(why))
            return std::nullopt;
        std::optional<std::string> token;
        static const xdg_activation_token_v1_listener kDone{OnToken};
        xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation_);
        xdg_activation_token_v1_add_listener(request, &kDone, &token);
        // The application id has to be set before the commit, which ends the request's set-up and
        // brings the token event.
        xdg_activation_token_v1_set_app_id(request, appId.c_str());
        xdg_activation_token_v1_commit(request);
        bool answered = DispatchUntil(display_, [&] { return token.has_value(); });
        // The listener writes into the local token, so the request must not outlive this call.
        xdg_activation_token_v1_destroy(request);
        if (!answered) {
            *why = "the compositor gave none in time";
            Close(); // a next start connects afresh
            return std::nullopt;
        }
        return token;
    }

    // Proxies go before the display they belong to. The nulls make a second call harmless and let
    // Connect start over.
    void Close() {
        if (activation_)
            xdg_activation_v1_destroy(activation_);
        if (registry_)
            wl_registry_destroy(registry_);
        if (display_)
            wl_display_disconnect(display_);
        activation_ = nullptr;
        registry_ = nullptr;
        display_ = nullptr;
    }

    // Between starts the three are either all set or all null.
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
};

} // namespace

void HandActivationTokens() {
    // Static so that the watcher outlives this call: the start code holds its address, and the
    // registry listener holds it as well.
    static TokenSource source;
    AddStartWatcher(&source);
}

} // namespace tolvex::compositor
