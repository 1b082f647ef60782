// The keystroke source over sway's IPC: one binding for each combination that fires a
// hotkey, a nop command that names it, and its binding events turned into keystrokes
// through the hook chain. The bindings follow the table, the user's configuration and
// the keyboard layout, and are made again when the compositor reloads its configuration.
#include "platform/compositor/binding_plan.h"
#include "platform/compositor/binding_record.h"
#include "platform/compositor/combination_keystrokes.h"
#include "platform/compositor/compositor_peer.h"
#include "platform/compositor/lifting_dialogs.h"
#include "platform/compositor/sway_hotkeys.h"
#include "platform/compositor/sway_ipc.h"
#include "platform/compositor/sway_replies.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/messages.h"
#include "platform/user/display.h"
#include "platform/user/input_sources.h"
#include "platform/user/window_watchers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <set>
#include <vector>

namespace tolvex {
namespace {

using namespace compositor;

// Commands go to sway in batches: a table of 99 full panels is bound within a second.
constexpr size_t kCommandsPerRequest = 64;
// How long the X display's loss waits to see whether the compositor went first.
constexpr int kCompositorGoneWaitMs = 1000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Set once the compositor took the X display along and the host is ending: the display's
// own loss, seen on the way out, is that one.
bool& DisplayWentWithTheCompositor() {
    static bool went = false;
    return went;
}

class SwayHotkeys {
  public:
    SwayHotkeys(std::string socketPath, std::string recordPath)
        : socketPath_(std::move(socketPath)), recordPath_(std::move(recordPath)),
          trace_(std::getenv("TOLVEX_COMPOSITOR_TRACE")) {}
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
        switch (record_.Take(recordPath_, &error)) {
        case BindingRecord::Taken::Held: break;
        case BindingRecord::Taken::Busy:
            Warn("another host (pid %s) takes the hotkeys from the compositor at %s; this one "
                 "leaves its bindings alone",
                 error.c_str(), socketPath_.c_str());
            return false;
        case BindingRecord::Taken::Failed:
            Warn("no hotkeys from the compositor: %s", error.c_str());
            return false;
        }
        std::optional<nlohmann::json> subscribed =
            events_.Request(IpcType::Subscribe, R"(["binding","shutdown","workspace","input"])");
        if (!subscribed || !Subscribed(*subscribed)) {
            Warn("the compositor at %s takes no binding subscription", socketPath_.c_str());
            return false;
        }
        displayIsTheCompositors_ =
            CurrentDisplay() &&
            ServerOfCompositor(CurrentDisplay()->ServerConnection(), ipc_.PeerPid());
        ReadConfiguration();
        ReadLayout();
        RemoveRecorded();
        WatchDescriptor(events_.Descriptor(), OnReadable, this);
        WatchTopLevelWindows(OnWindow, this);
        Bind();
        return true;
    }

    void Stop() {
        UnwatchTopLevelWindows(OnWindow, this);
        if (events_.Connected())
            UnwatchDescriptor(events_.Descriptor());
        events_.Close();
        Unbind();
        ipc_.Close();
        // A record whose bindings are still to be removed stays for the next host.
        if (recordCleared_)
            record_.Remove();
        SetSystemKeysFromCompositor(false);
    }

    // Binds what the table file holds now, in place of what was bound before: bindings
    // that stay are left in place, so that their keys never go unbound meanwhile.
    void Bind() {
        if (lifted_ || !ipc_.Connected()) {
            Unbind();
            return;
        }
        std::string error;
        std::optional<std::vector<EnabledHotkey>> hotkeys =
            ReadEnabledHotkeys(HotkeyTableFilePath(), &error);
        if (!hotkeys) {
            Unbind();
            Say("no hotkeys for the compositor: " + error);
            return;
        }
        hotkeyCombos_.clear();
        for (const EnabledHotkey& hotkey : DistinctHotkeys(*hotkeys))
            hotkeyCombos_.push_back(hotkey.combo);
        BindingPlan plan = PlanBindings(*hotkeys, layout_, user_);
        for (const LeftCombination& left : plan.left)
            Refused(left.hotkey, left.combo, left.why);
        Apply(plan.bindings);
        Record();
        SetSystemKeysFromCompositor(!bound_.empty());
        Trace("bound " + std::to_string(bound_.size()));
    }

    bool Connected() const { return !lost_; }

    // Hotkeys with a binding of their own combination (its keypad twin and the
    // combinations with more modifiers held aside).
    int BoundHotkeys() const {
        std::set<Combo> combos;
        for (const SwayBinding& binding : bound_)
            combos.insert(binding.pressed);
        int count = 0;
        for (const Combo& combo : hotkeyCombos_)
            count += combos.count(combo) > 0;
        return count;
    }

    void Lift(bool lifted) {
        if (lifted == lifted_)
            return;
        lifted_ = lifted;
        if (lifted)
            Unbind();
        else
            Bind();
    }

    // The X display went away: whether the compositor did too, taking it along.
    bool LostWithTheDisplay() {
        if (!displayIsTheCompositors_)
            return false;
        if (!events_.Connected())
            return false;
        pollfd hangup{events_.Descriptor(), POLLIN, 0};
        if (poll(&hangup, 1, kCompositorGoneWaitMs) <= 0 || events_.ReadAvailable())
            return false;
        Warn("%s", LostLine().c_str());
        return true;
    }

  private:
    // The bindings wanted in place of bound_: those that go are removed first, as a key
    // that changes hotkey keeps its combination.
    void Apply(const std::vector<SwayBinding>& wanted) {
        const std::set<SwayBinding> wantedSet(wanted.begin(), wanted.end());
        std::vector<SwayBinding> stale, kept;
        for (const SwayBinding& binding : bound_)
            (wantedSet.count(binding) ? kept : stale).push_back(binding);
        Remove(stale);
        bound_ = std::move(kept);
        const std::set<SwayBinding> have(bound_.begin(), bound_.end());
        std::vector<SwayBinding> added;
        std::vector<std::string> commands;
        for (const SwayBinding& binding : wanted) {
            if (!have.count(binding)) {
                added.push_back(binding);
                commands.push_back(BindCommand(binding));
            }
        }
        std::vector<std::string> errors = Commands(commands);
        for (size_t i = 0; i < added.size(); ++i) {
            if (errors[i].empty())
                bound_.push_back(added[i]);
            else
                Say("the compositor refused " + commands[i] + ": " + errors[i]);
        }
    }

    void Unbind() {
        SetSystemKeysFromCompositor(false);
        std::vector<SwayBinding> bound = std::move(bound_);
        bound_.clear();
        Remove(bound);
        if (!bound.empty())
            Record();
    }

    void Remove(const std::vector<SwayBinding>& bindings) {
        if (bindings.empty())
            return;
        std::vector<std::string> commands;
        for (const SwayBinding& binding : bindings)
            commands.push_back(UnbindCommand(binding));
        Commands(commands);
        Trace("unbound " + std::to_string(bindings.size()));
    }

    // What a host before this one left bound (killed, it could not remove it).
    void RemoveRecorded() {
        std::vector<std::string> commands;
        for (const SwayBinding& binding : record_.Read())
            if (!UserBinds(user_, binding, layout_))
                commands.push_back(UnbindCommand(binding));
        Commands(commands);
        recordCleared_ = true;
        Record(); // from now on the record names this host
        if (!commands.empty())
            Trace("removed " + std::to_string(commands.size()) + " left by an earlier host");
    }

    void Record() {
        std::string why;
        if (!record_.Write(bound_, &why))
            Say("cannot record the compositor's bindings: " + why);
    }

    // Sway reloaded: our bindings went with its old configuration, and the user's may
    // have changed.
    void OnReload() {
        bound_.clear();
        ReadConfiguration();
        ReadLayout();
        if (lifted_) {
            Warn("the compositor read its configuration again; the hotkeys are bound again "
                 "when the configuration dialog closes");
            return;
        }
        Bind();
        Warn("the compositor read its configuration again; %zu hotkey bindings made again",
             bound_.size());
    }

    void OnInput(const nlohmann::json& event) {
        if (!ChangesKeyboards(event))
            return;
        std::string before = layout_.names;
        ReadLayout();
        if (layout_.names != before && !lifted_)
            Bind();
    }

    // A keymap is compiled only for layouts not followed yet: keyboards come and go with
    // every run of a typing tool, and a compile takes milliseconds.
    void ReadLayout() {
        std::optional<nlohmann::json> inputs = ipc_.Request(IpcType::GetInputs, "");
        const std::vector<std::string> names =
            inputs ? KeyboardLayoutNames(*inputs) : std::vector<std::string>{};
        if (!layout_.keys.empty() && LayoutNamesText(names) == layout_.names)
            return;
        std::string why;
        std::optional<CompositorLayout> layout = CompileLayout(names, &why);
        if (!layout) {
            Say("the compositor's keyboard layout cannot be read (" + why +
                "); the default layout is taken");
            layout = CompileLayout({}, &why);
        }
        if (layout) {
            if (layout->names != layout_.names)
                Trace("keyboard layout " + layout->names);
            layout_ = std::move(*layout);
        }
    }

    void ReadConfiguration() {
        std::optional<nlohmann::json> config = ipc_.Request(IpcType::GetConfig, "");
        std::optional<nlohmann::json> version = ipc_.Request(IpcType::GetVersion, "");
        std::optional<std::string> text = config ? ConfigText(*config) : std::nullopt;
        if (!text) {
            user_.clear();
            return;
        }
        user_ = UserBindings(*text, version ? LoadedConfigPath(*version) : "",
                             CompositorConfigReader(ipc_.PeerPid()));
    }

    // Each command's error, empty for one that succeeded. A compositor that does not
    // answer is taken for gone.
    std::vector<std::string> Commands(const std::vector<std::string>& commands) {
        std::vector<std::string> errors;
        for (size_t first = 0; first < commands.size(); first += kCommandsPerRequest) {
            size_t end = std::min(commands.size(), first + kCommandsPerRequest);
            std::string payload;
            for (size_t i = first; i < end; ++i)
                payload += (i > first ? "; " : "") + commands[i];
            std::optional<nlohmann::json> reply =
                ipc_.Connected() ? ipc_.Request(IpcType::RunCommand, payload) : std::nullopt;
            for (size_t i = first; i < end; ++i)
                errors.push_back(CommandError(reply, i - first));
        }
        return errors;
    }

    void Trace(const std::string& what) const {
        if (trace_)
            Warn("compositor: %s", what.c_str());
    }

    // Each thing once: a reload makes the same plan again.
    void Say(const std::string& line) {
        if (said_.insert(line).second)
            Warn("%s", line.c_str());
    }

    void Refused(const EnabledHotkey& hotkey, const std::string& combo, const std::string& why) {
        Say("the compositor cannot take the hotkey " + combo + " (panel " +
            std::to_string(hotkey.panel) + ", button " + std::to_string(hotkey.button) +
            "): " + why);
    }

    static void OnReadable(int, void* context) {
        auto* self = static_cast<SwayHotkeys*>(context);
        bool alive = self->events_.ReadAvailable();
        while (std::optional<IpcMessage> event = self->events_.NextEvent()) {
            if (event->type == uint32_t(IpcType::ShutdownEvent))
                alive = false;
            else if (event->type == uint32_t(IpcType::BindingEvent))
                self->OnBinding(event->body);
            else if (event->type == uint32_t(IpcType::WorkspaceEvent) && IsReload(event->body))
                self->OnReload();
            else if (event->type == uint32_t(IpcType::InputEvent))
                self->OnInput(event->body);
        }
        if (!alive)
            self->ConnectionLost();
    }

    void OnBinding(const nlohmann::json& event) {
        if (std::optional<Combo> combo = ComboOfBindingEvent(event)) {
            Trace("event " + ComboText(*combo));
            DeliverCombination(*combo);
        }
    }

    std::string LostLine() const {
        std::string line = "lost the compositor (" + socketPath_ + ")";
        if (displayIsTheCompositors_)
            return line + ", and with it the X display " + Environment("DISPLAY") +
                   " that the bar is on; the host ends";
        if (CurrentDisplay() && CurrentDisplay()->ServerConnection() >= 0)
            return line +
                   "; its hotkey bindings went with it, and hotkeys now come from the X "
                   "display " +
                   Environment("DISPLAY") + " only";
        return line + "; its hotkey bindings went with it, and the host serves on with "
                      "tolvex-ctl key for hotkeys";
    }

    // Nothing is left to unbind: the bindings went with the compositor (or with the
    // connection, whose end sway takes for the end of a client's bindings' owner).
    void ConnectionLost() {
        if (lost_)
            return;
        lost_ = true;
        Warn("%s", LostLine().c_str());
        if (events_.Connected())
            UnwatchDescriptor(events_.Descriptor());
        events_.Close();
        UnwatchTopLevelWindows(OnWindow, this);
        Unbind();
        ipc_.Close();
        record_.Remove();
        if (displayIsTheCompositors_) {
            DisplayWentWithTheCompositor() = true;
            PlatformExit(2);
        }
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
    std::string recordPath_;
    SwayIpc ipc_;    // commands and their replies
    SwayIpc events_; // the binding events
    BindingRecord record_;
    CompositorLayout layout_;
    std::vector<UserBinding> user_;
    std::vector<SwayBinding> bound_;
    std::vector<Combo> hotkeyCombos_; // of the table bound last
    std::set<std::string> said_;
    bool displayIsTheCompositors_ = false;
    bool lifted_ = false;
    int liftingDialogs_ = 0;
    bool lost_ = false;
    bool recordCleared_ = false;
    bool trace_ = false;
};

std::unique_ptr<SwayHotkeys>& Source() {
    static std::unique_ptr<SwayHotkeys> source;
    return source;
}

} // namespace

bool StartSwayHotkeys(const std::string& socketPath, const std::string& controlSocket) {
    if (Source())
        return false;
    if (controlSocket.empty()) {
        Warn("only the host that holds its display's control socket takes hotkeys from the "
             "compositor; this one has none");
        return false;
    }
    auto source =
        std::make_unique<SwayHotkeys>(socketPath, BindingRecordPath(controlSocket, socketPath));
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

bool ReportCompositorLostWithTheDisplay() {
    return DisplayWentWithTheCompositor() || (Source() && Source()->LostWithTheDisplay());
}

} // namespace tolvex
