// The keystroke source over sway's IPC: one binding for each distinct combination of the
// enabled hotkeys, a nop command that names it, and its binding events turned into
// keystrokes through the hook chain.
#include "platform/compositor/combination_keystrokes.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/lifting_dialogs.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_hotkeys.h"
#include "platform/compositor/sway_ipc.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"
#include "platform/user/window_watchers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace tolvex {
namespace {

using namespace compositor;

class SwayHotkeys {
  public:
    explicit SwayHotkeys(std::string socketPath)
        : socketPath_(std::move(socketPath)), trace_(std::getenv("TOLVEX_COMPOSITOR_TRACE")) {}
    ~SwayHotkeys() { Stop(); }

    // Events come on a connection of their own, so that no event is read (and left
    // waiting) while a command waits for its reply.
    bool Start() {
        std::string error;
        if (!ipc_.Connect(socketPath_, &error) || !events_.Connect(socketPath_, &error)) {
            Warn("cannot reach the compositor (SWAYSOCK): %s", error.c_str());
            ipc_.Close();
            return false;
        }
        std::optional<nlohmann::json> subscribed =
            events_.Request(IpcType::Subscribe, R"(["binding","shutdown"])");
        if (!subscribed || !subscribed->is_object() || !subscribed->value("success", false)) {
            Warn("the compositor at %s takes no binding subscription", socketPath_.c_str());
            ipc_.Close();
            events_.Close();
            return false;
        }
        userCombos_ = ReadUserCombos();
        WatchDescriptor(events_.Descriptor(), OnReadable, this);
        WatchTopLevelWindows(OnWindow, this);
        Bind();
        return true;
    }

    bool Connected() const { return !lost_; }

    void Stop() {
        UnwatchTopLevelWindows(OnWindow, this);
        if (events_.Connected())
            UnwatchDescriptor(events_.Descriptor());
        events_.Close();
        Unbind();
        ipc_.Close();
    }

    // Binds what the table file holds now, in place of what was bound before.
    void Bind() {
        Unbind();
        if (lifted_ || !events_.Connected())
            return;
        std::string error;
        std::optional<std::vector<EnabledHotkey>> hotkeys =
            ReadEnabledHotkeys(HotkeyTableFilePath(), &error);
        if (!hotkeys) {
            Warn("no hotkeys for the compositor: %s", error.c_str());
            return;
        }
        for (const EnabledHotkey& hotkey : DistinctHotkeys(*hotkeys))
            BindHotkey(hotkey);
        Trace("bound " + std::to_string(bound_.size()));
    }

    // Hotkeys with at least one binding (a keypad twin makes two bindings of one).
    int BoundHotkeys() const { return boundHotkeys_; }

    void Lift(bool lifted) {
        if (lifted == lifted_)
            return;
        lifted_ = lifted;
        if (lifted)
            Unbind();
        else
            Bind();
    }

  private:
    void BindHotkey(const EnabledHotkey& hotkey) {
        const std::vector<std::string>& names = KeysymNames(hotkey.combo.key);
        if (names.empty()) {
            Refused(hotkey, std::to_string(hotkey.combo.key), "the key has no name there");
            return;
        }
        bool any = false;
        for (const std::string& name : names) {
            if (!ipc_.Connected())
                break;
            std::string combo = SwayCombo(hotkey.combo.modifiers, name);
            if (userCombos_.count(NormalCombo(combo))) {
                Refused(hotkey, combo, "the configuration binds it already");
                continue;
            }
            std::string why;
            if (Command("bindsym " + combo + " " + NopCommand(hotkey.combo), &why)) {
                bound_.push_back(combo);
                any = true;
            } else {
                Refused(hotkey, combo, why);
            }
        }
        boundHotkeys_ += any;
    }

    void Unbind() {
        boundHotkeys_ = 0;
        if (bound_.empty())
            return;
        std::vector<std::string> bound = std::move(bound_);
        bound_.clear();
        for (const std::string& combo : bound)
            if (ipc_.Connected())
                Command("unbindsym " + combo, nullptr);
        Trace("unbound " + std::to_string(bound.size()));
    }

    void Trace(const std::string& what) const {
        if (trace_)
            Warn("compositor: %s", what.c_str());
    }

    static void Refused(const EnabledHotkey& hotkey, const std::string& combo,
                        const std::string& why) {
        Warn("the compositor cannot take the hotkey %s (panel %d, button %d): %s", combo.c_str(),
             hotkey.panel, hotkey.button, why.c_str());
    }

    // One command; false with the compositor's reason when it fails. A compositor that
    // does not answer is taken for gone.
    bool Command(const std::string& command, std::string* why) {
        std::optional<nlohmann::json> reply = ipc_.Request(IpcType::RunCommand, command);
        if (!reply) {
            ipc_.Close();
            ConnectionLost();
            if (why)
                *why = "no reply";
            return false;
        }
        if (reply->is_array() && !reply->empty() && (*reply)[0].is_object() &&
            (*reply)[0].value("success", false))
            return true;
        if (why) {
            *why = "refused";
            if (reply->is_array() && !reply->empty() && (*reply)[0].is_object())
                *why = (*reply)[0].value("error", std::string("refused"));
        }
        return false;
    }

    // Sway lets a later bindsym replace the user's own binding of the same keys without a
    // word; such a combination is left to the user.
    std::set<std::string> ReadUserCombos() {
        std::optional<nlohmann::json> reply = ipc_.Request(IpcType::GetConfig, "");
        if (!reply || !reply->is_object() || !(*reply)["config"].is_string())
            return {};
        return ConfiguredCombos((*reply)["config"].get<std::string>());
    }

    static void OnReadable(int, void* context) {
        auto* self = static_cast<SwayHotkeys*>(context);
        bool alive = self->events_.ReadAvailable();
        while (std::optional<IpcMessage> event = self->events_.NextEvent()) {
            if (event->type == uint32_t(IpcType::ShutdownEvent))
                alive = false;
            else if (event->type == uint32_t(IpcType::BindingEvent))
                self->OnBinding(event->body);
        }
        if (!alive)
            self->ConnectionLost();
    }

    void OnBinding(const nlohmann::json& event) {
        if (!event.is_object() || !event.contains("binding") || !event["binding"].is_object())
            return;
        const nlohmann::json& binding = event["binding"];
        if (!binding.contains("command") || !binding["command"].is_string())
            return;
        if (std::optional<Combo> combo = ComboOfNop(binding["command"].get<std::string>())) {
            Trace("event " + ComboText(*combo));
            DeliverCombination(*combo);
        }
    }

    // The compositor may live on (only the event connection broke): the bindings are
    // removed, so that nobody's keys are taken for a host that no longer hears them.
    void ConnectionLost() {
        if (lost_)
            return;
        lost_ = true;
        Warn("lost the compositor connection; hotkeys now come from X11 only");
        if (events_.Connected())
            UnwatchDescriptor(events_.Descriptor());
        events_.Close();
        UnwatchTopLevelWindows(OnWindow, this);
        Unbind();
        ipc_.Close();
    }

    // Closing the configuration dialog rebuilds the table, which is bound anew.
    static void OnWindow(const std::string& templateName, bool opened, void* context) {
        auto* self = static_cast<SwayHotkeys*>(context);
        if (!LiftsBindings(templateName))
            return;
        self->liftingDialogs_ += opened ? 1 : -1;
        self->Lift(self->liftingDialogs_ > 0);
    }

    std::string socketPath_;
    SwayIpc ipc_;    // commands and their replies
    SwayIpc events_; // the binding events
    std::vector<std::string> bound_;
    int boundHotkeys_ = 0;
    std::set<std::string> userCombos_;
    bool lifted_ = false;
    int liftingDialogs_ = 0;
    bool lost_ = false;
    bool trace_ = false;
};

std::unique_ptr<SwayHotkeys>& Source() {
    static std::unique_ptr<SwayHotkeys> source;
    return source;
}

} // namespace

bool StartSwayHotkeys(const std::string& socketPath) {
    if (Source())
        return false;
    auto source = std::make_unique<SwayHotkeys>(socketPath);
    if (!source->Start())
        return false;
    Source() = std::move(source);
    std::atexit(StopSwayHotkeys);
    return true;
}

void SwayHotkeysChanged() {
    if (Source())
        Source()->Bind();
}

void StopSwayHotkeys() {
    Source().reset();
}

std::optional<int> SwayBoundHotkeys() {
    if (!Source() || !Source()->Connected())
        return std::nullopt;
    return Source()->BoundHotkeys();
}

} // namespace tolvex
