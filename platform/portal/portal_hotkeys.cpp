// The keystroke source over the desktop portal's global shortcuts: one session with a
// stable token, one shortcut per distinct combination of the enabled hotkeys, and the
// Activated signal of each press turned into keystrokes through the hook chain.
#include "platform/portal/portal_hotkeys.h"
#include "platform/compositor/combination_keystrokes.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/lifting_dialogs.h"
#include "platform/kernel/messages.h"
#include "platform/portal/held_shortcuts.h"
#include "platform/portal/portal_request.h"
#include "platform/portal/shortcut_lists.h"
#include "platform/portal/shortcut_texts.h"
#include "platform/user/input_sources.h"
#include "platform/user/window_watchers.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tolvex {
namespace {

using namespace compositor;
using namespace portal;

constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRegistryInterface[] = "org.freedesktop.host.portal.Registry";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
// The desktop entry's name, so that the desktop shows the bar's own name and icon.
constexpr char kApplicationId[] = "tolvex";
// The same token at every start, so that the desktop keeps the user's own keys.
constexpr char kSessionToken[] = "tolvex";

// One entry of the session: hotkey is what a press delivers, wanted is what the portal is asked
// for, and keys is what it answered. An empty keys text differs from nullopt: the desktop knows
// the shortcut but gave it no keys.
struct Shortcut {
    EnabledHotkey hotkey;
    WantedShortcut wanted;
    std::optional<std::string> keys; // what the desktop shows for it; nullopt: not bound
};

// Each step of the setup starts the next from its reply handler: Register, Probe, Open, then Bind
// unless the session came with its shortcuts, then Bound. Presses go from OnShortcut into pending_
// and out through OnQueued. Requests to change the session only set flags, and Settle acts on them
// once no call is out.
class PortalHotkeys {
  public:
    // Starting covers Register and Probe. Opening leads to Binding or straight to Serving, and
    // Serving goes through Closing to a new Open. Serving can also mean that there is no session,
    // because a dialog is open or no hotkey can be bound. GiveUp and Stop lead to Off from
    // wherever the route stands.
    enum class Phase { Starting, Opening, Binding, Serving, Closing, Off };

    // The variable is read once, and its presence is enough, whatever its value.
    PortalHotkeys() : trace_(std::getenv("TOLVEX_COMPOSITOR_TRACE")) {}
    ~PortalHotkeys() { Stop(); }

    void Start() {
        queue_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (queue_ >= 0)
            WatchDescriptor(queue_, OnQueued, this);
        // The subscriptions and the window watch come before the first call, so a portal that goes
        // away or a dialog that opens during the setup is noticed.
        Subscribe();
        WatchTopLevelWindows(OnWindow, this);
        Register();
    }

    // The host ends: the session is closed (the call is written out at exit).
    void Stop() {
        // After GiveUp the phase is already Off and the session gone, but the eventfd is still
        // open, so it is closed outside this test.
        if (phase_ != Phase::Off)
            CloseSession(nullptr);
        TurnOff();
        if (queue_ >= 0) {
            UnwatchDescriptor(queue_);
            close(queue_);
            queue_ = -1;
        }
    }

    // The table changed: the session is made anew, as a session binds its shortcuts once.
    void Rebind() {
        // Outside Serving only the flag is set. A change before Open is covered because Open reads
        // the table itself; one that comes while Opening or Binding is picked up by the Settle at
        // the end of Bound.
        rebindWanted_ = true;
        Settle();
    }

    // True from Start on, also while the desktop has yet to answer, and false once GiveUp or Stop
    // has run.
    bool InUse() const { return phase_ != Phase::Off; }

    std::string Status() const {
        if (phase_ != Phase::Serving)
            return "portal, waiting for the desktop";
        int bound = 0;
        // Counts only shortcuts with a key text. With one not bound, one with empty keys and one
        // with keys, the status reads "portal, 1 bound".
        for (const auto& [id, shortcut] : shortcuts_)
            bound += shortcut.keys && !shortcut.keys->empty();
        return "portal, " + std::to_string(bound) + " bound" + (lifted_ ? " (lifted)" : "");
    }

    std::vector<std::string> BindingLines() const {
        std::vector<std::string> lines;
        for (const auto& [id, shortcut] : shortcuts_) {
            std::string keys = !shortcut.keys           ? "not bound"
                               : shortcut.keys->empty() ? "no keys"
                                                        : *shortcut.keys;
            lines.push_back(id + ": " + keys + " (" + shortcut.wanted.description + ")");
        }
        return lines;
    }

  private:
    void Subscribe() {
        std::string shortcuts = std::string("type='signal',sender='") + kPortalName + "',path='" +
                                kDesktopPath + "',interface='" + kShortcutsInterface + "'";
        activated_ = bus::Subscribe(bus::Bus::Session, shortcuts + ",member='Activated'",
                                    [this](sd_bus_message* signal) { OnShortcut(signal, true); });
        deactivated_ =
            bus::Subscribe(bus::Bus::Session, shortcuts + ",member='Deactivated'",
                           [this](sd_bus_message* signal) { OnShortcut(signal, false); });
        changed_ = bus::Subscribe(bus::Bus::Session, shortcuts + ",member='ShortcutsChanged'",
                                  [this](sd_bus_message* signal) { OnChanged(signal); });
        // The arg0 match limits this to the portal's own name; otherwise the owner changes of
        // other names on the bus would arrive too.
        owner_ = bus::Subscribe(
            bus::Bus::Session,
            std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop."
                        "DBus',member='NameOwnerChanged',arg0='") +
                kPortalName + "'",
            [this](sd_bus_message* signal) { OnOwnerChanged(signal); });
    }

    // Before any other portal call, where the portal keeps a registry of host
    // applications; a portal without one finds the application from its process.
    void Register() {
        phase_ = Phase::Starting;
        // An error reply is no failure of the route: it is traced, and Probe follows as it does
        // after success or when the call could not be sent. call_ holds one outstanding call at a
        // time, shared by Register, Probe and Close.
        bool sent = bus::CallAsync(
            bus::Bus::Session, {kPortalName, kDesktopPath, kRegistryInterface, "Register"},
            [](sd_bus_message* call) {
                return sd_bus_message_append(call, "sa{sv}", kApplicationId, 0);
            },
            [this](sd_bus_message* reply) {
                if (sd_bus_message_is_method_error(reply, nullptr))
                    Trace("no registry: " + ErrorName(reply));
                else
                    Trace("registered as " + std::string(kApplicationId));
                Probe();
            },
            &call_);
        if (!sent)
            Probe();
    }

    // The portal must offer global shortcuts in a version whose calls are known here.
    void Probe() {
        bool sent = bus::CallAsync(
            bus::Bus::Session,
            {kPortalName, kDesktopPath, "org.freedesktop.DBus.Properties", "Get"},
            [](sd_bus_message* call) {
                return sd_bus_message_append(call, "ss", kShortcutsInterface, "version");
            },
            [this](sd_bus_message* reply) {
                uint32_t version = 0;
                // These two errors mean that nobody answers to the portal's name. Other errors, an
                // unreadable reply or version 0 mean a portal without usable global shortcuts,
                // which gets a different message.
                if (sd_bus_message_is_method_error(reply, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                    sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
                    GiveUp("there is no desktop portal on the session bus");
                } else if (sd_bus_message_is_method_error(reply, nullptr) ||
                           sd_bus_message_read(reply, "v", "u", &version) < 0 || version < 1) {
                    GiveUp("this desktop's portal offers no global shortcuts (tolvex-ctl "
                           "bindings gnome or hyprland prints lines for the desktop's own "
                           "key settings)");
                } else {
                    Trace("global shortcuts version " + std::to_string(version));
                    Open();
                }
            },
            &call_);
        if (!sent)
            GiveUp("the session bus did not take the call to the desktop portal");
    }

    // The shortcuts go to CreateSession as well, for the desktops (Plasma 5.27) that take
    // them there; the others bind them with BindShortcuts.
    void Open() {
        // The flag is cleared before the table is read, so this reading answers the requests made
        // so far, and a later one sets the flag again.
        rebindWanted_ = false;
        held_.Clear();
        ReadShortcuts();
        // With nothing to bind no session is made, yet the phase becomes Serving: Settle acts in
        // no other phase, so a closed dialog or a changed table can still lead back here.
        if (lifted_ || shortcuts_.empty()) {
            phase_ = Phase::Serving;
            Trace("bound 0");
            return;
        }
        phase_ = Phase::Opening;
        // The list is copied into the lambda, so the message does not depend on shortcuts_ staying
        // as it is.
        std::vector<WantedShortcut> wanted = Wanted();
        bool sent = request_.Send(
            kShortcutsInterface, "CreateSession", nullptr,
            [wanted](sd_bus_message* call) {
                int result =
                    sd_bus_message_append(call, "{sv}", "session_handle_token", "s", kSessionToken);
                // Builds one dictionary entry by hand: the key "shortcuts" and a variant that
                // holds the list. The containers close in the reverse order of opening, the
                // variant before the entry. After a failure the remaining steps are skipped and
                // the negative result is returned.
                if (result >= 0)
                    result = sd_bus_message_open_container(call, 'e', "sv");
                if (result >= 0)
                    result = sd_bus_message_append(call, "s", "shortcuts");
                if (result >= 0)
                    result = sd_bus_message_open_container(call, 'v', "a(sa{sv})");
                if (result >= 0)
                    result = AppendShortcutList(call, wanted);
                if (result >= 0)
                    result = sd_bus_message_close_container(call);
                if (result >= 0)
                    result = sd_bus_message_close_container(call);
                return result;
            },
            [this](std::optional<unsigned> response, sd_bus_message* results,
                   const std::string& failure) { Opened(response, results, failure); });
        if (!sent)
            GiveUp("the session bus did not take the call to the desktop portal");
    }

    void Opened(std::optional<unsigned> response, sd_bus_message* results,
                const std::string& failure) {
        // No response at all means that the call failed, and the failure text says why; a response
        // other than kResponseDone is named by its number.
        if (!response || *response != kResponseDone) {
            GiveUp("the desktop portal made no session for the hotkeys (" +
                   (response ? "response " + std::to_string(*response) : failure) + ")");
            return;
        }
        std::string session;
        std::optional<std::vector<BoundShortcut>> bound;
        // The handler returns 1 only for a key it knows with a usable value. The order of the keys
        // does not matter, since both results are used after the whole dictionary is read.
        ReadVardict(results, [&](const std::string& key, sd_bus_message* value) {
            if (key == "session_handle") {
                session = ReadStringVariant(value).value_or("");
                return session.empty() ? 0 : 1;
            }
            if (key == "shortcuts") {
                bound = ReadBoundShortcutList(value);
                return bound ? 1 : 0;
            }
            return 0;
        });
        if (session.empty()) {
            GiveUp("the desktop portal's session came without a handle");
            return;
        }
        OpenedSession(session);
        // A desktop that took the shortcuts with CreateSession lists them in this reply, and
        // BindShortcuts is left out. A missing, unreadable or empty list leads to Bind.
        if (bound && !bound->empty())
            Bound(*bound);
        else
            Bind();
    }

    void OpenedSession(const std::string& session) {
        session_ = session;
        // The session's handle is its object path, so only the Closed signal of this session
        // matches. session_ is emptied before GiveUp, which would otherwise send Close to a
        // session that no longer exists.
        closed_ =
            bus::Subscribe(bus::Bus::Session,
                           std::string("type='signal',sender='") + kPortalName + "',interface='" +
                               kSessionInterface + "',member='Closed',path='" + session + "'",
                           [this](sd_bus_message*) {
                               session_.clear();
                               GiveUp("the desktop closed the hotkeys' session");
                           });
    }

    // The desktop may show the user a dialog first; its answer comes when the user gives it.
    void Bind() {
        phase_ = Phase::Binding;
        std::vector<WantedShortcut> wanted = Wanted();
        // The handle is copied for the lambda, as session_ changes when the session closes.
        std::string session = session_;
        bool sent = request_.Send(
            kShortcutsInterface, "BindShortcuts",
            [wanted, session](sd_bus_message* call) {
                int result = sd_bus_message_append(call, "o", session.c_str());
                if (result >= 0)
                    result = AppendShortcutList(call, wanted);
                if (result >= 0)
                    result = sd_bus_message_append(call, "s", "");
                return result;
            },
            nullptr,
            [this](std::optional<unsigned> response, sd_bus_message* results,
                   const std::string& failure) {
                // A completed response without a readable list counts as an empty one: Bound then
                // reports each shortcut as having no keys, and the route goes on serving.
                // Cancelling, another ending and a failed call each end the route with a reason of
                // their own.
                if (response == kResponseDone) {
                    std::optional<std::vector<BoundShortcut>> bound;
                    ReadVardict(results, [&](const std::string& key, sd_bus_message* value) {
                        if (key != "shortcuts")
                            return 0;
                        bound = ReadBoundShortcutList(value);
                        return bound ? 1 : 0;
                    });
                    Bound(bound.value_or(std::vector<BoundShortcut>{}));
                } else if (response == kResponseCancelled) {
                    GiveUp("the desktop did not let the bar have its hotkeys (the dialog was "
                           "cancelled)");
                } else if (response) {
                    GiveUp("the desktop's dialog for the hotkeys ended without an answer");
                } else {
                    GiveUp("the desktop portal did not bind the hotkeys (" + failure + ")");
                }
            });
        if (!sent)
            GiveUp("the session bus did not take the call to the desktop portal");
    }

    // What the desktop gave each shortcut, named where it is not the hotkey's own keys.
    void Bound(const std::vector<BoundShortcut>& bound) {
        // The answer replaces the earlier state as a whole: a shortcut the desktop leaves out ends
        // as not bound, and ids not asked for are ignored.
        for (auto& [id, shortcut] : shortcuts_)
            shortcut.keys.reset();
        for (const BoundShortcut& given : bound) {
            auto found = shortcuts_.find(given.id);
            if (found != shortcuts_.end())
                found->second.keys = given.triggerDescription;
        }
        for (const auto& [id, shortcut] : shortcuts_) {
            if (!shortcut.keys || shortcut.keys->empty())
                Say("the desktop gave the hotkey " + Named(shortcut) +
                    " no keys; it fires only while an X window has the focus");
            else if (!ShowsCombo(*shortcut.keys, shortcut.hotkey.combo))
                Say("the desktop gave the hotkey " + Named(shortcut) + " the keys " +
                    *shortcut.keys + " instead");
        }
        // Serving must be set before Settle, which returns in any other phase. Settle then handles
        // a dialog or a table change that came while the calls were out.
        phase_ = Phase::Serving;
        int count = 0;
        for (const auto& [id, shortcut] : shortcuts_)
            count += shortcut.keys && !shortcut.keys->empty();
        Trace("bound " + std::to_string(count));
        Settle();
    }

    // What the dialogs and reloads asked for while a call was out, once it is answered.
    void Settle() {
        if (phase_ != Phase::Serving)
            return;
        // Two cases need a close: a rebind was asked for, or a dialog is open while a session
        // still exists. Both continue with Open, which makes no session while lifted_ is set. A
        // rebind without a session goes through too, as CloseSession then calls Open at once.
        bool wantSession = !lifted_;
        if (rebindWanted_ || (!wantSession && !session_.empty())) {
            rebindWanted_ = false;
            CloseSession([this] { Open(); });
        }
    }

    // Calls then once the session is gone, or at once when there is none; an empty then means that
    // nothing follows. closed_ is given up first, so that the end of a session closed here is not
    // taken for the desktop closing it.
    void CloseSession(std::function<void()> then) {
        request_.Cancel();
        closed_ = bus::Slot();
        held_.Clear();
        if (session_.empty()) {
            if (then)
                then();
            return;
        }
        std::string session = std::move(session_);
        // A moved-from string may hold anything, and the other methods read an empty session_ as
        // no session.
        session_.clear();
        Trace("closed");
        // Settle does nothing in this phase, so a second rebind cannot start another close; Open
        // will read the newest table and dialog state.
        phase_ = Phase::Closing;
        // The next session takes the same token: it is asked for once this one is gone.
        bool sent = bus::CallAsync(
            bus::Bus::Session, {kPortalName, session, kSessionInterface, "Close"}, nullptr,
            [then](sd_bus_message*) {
                if (then)
                    then();
            },
            then ? &call_ : nullptr);
        if (!sent && then)
            then();
    }

    void OnShortcut(sd_bus_message* signal, bool activated) {
        const char *session = nullptr, *id = nullptr;
        // Signals of an earlier session, or ones that arrive when none is open, fail the
        // comparison with session_. The id check also makes the at() below sure to find its entry.
        if (sd_bus_message_read(signal, "os", &session, &id) < 0 || session_ != session ||
            !shortcuts_.count(id))
            return;
        if (!activated) {
            held_.Deactivated(id);
            return;
        }
        // Repeats of a held key end here, so one long press adds one combination to pending_.
        if (!held_.Activated(id))
            return;
        Trace(std::string("event ") + id);
        // The combination is stored before the eventfd is written, so it is there when the loop
        // wakes.
        pending_.push_back(shortcuts_.at(id).hotkey.combo);
        uint64_t one = 1;
        if (write(queue_, &one, sizeof one) != sizeof one)
            OnQueued(queue_, this);
    }

    // Seen for the record only: the desktop's own settings changed a shortcut's keys.
    void OnChanged(sd_bus_message* signal) {
        const char* session = nullptr;
        if (sd_bus_message_read(signal, "o", &session) < 0 || session_ != session)
            return;
        sd_bus_message_rewind(signal, 1);
        if (sd_bus_message_skip(signal, "o") < 0)
            return;
        // The list stands in a plain a(sa{sv}) here, not in a variant.
        std::vector<BoundShortcut> bound;
        // Unlike Bound, this changes only the shortcuts listed in the signal; the others keep
        // their keys. Nothing is bound again, but Status and BindingLines show the new texts.
        if (sd_bus_message_enter_container(signal, 'a', "(sa{sv})") <= 0)
            return;
        while (sd_bus_message_enter_container(signal, 'r', "sa{sv}") > 0) {
            const char* changedId = nullptr;
            BoundShortcut shortcut;
            if (sd_bus_message_read(signal, "s", &changedId) < 0)
                return;
            ReadVardict(signal, [&](const std::string& key, sd_bus_message* value) {
                if (key != "trigger_description")
                    return 0;
                shortcut.triggerDescription = ReadStringVariant(value).value_or("");
                return 1;
            });
            sd_bus_message_exit_container(signal);
            shortcut.id = changedId;
            auto found = shortcuts_.find(shortcut.id);
            if (found != shortcuts_.end())
                found->second.keys = shortcut.triggerDescription;
        }
        Trace("shortcuts changed");
    }

    void OnOwnerChanged(sd_bus_message* signal) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        // Only an empty new owner means that the portal is gone; a name that gains or changes its
        // owner is ignored. The session went with its service, so the handle is cleared and GiveUp
        // sends no Close.
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 || *after)
            return;
        session_.clear();
        GiveUp("the desktop portal went away");
    }

    // Bus handlers must not run a nested message loop, and a launch may open a dialog:
    // the keystrokes go through the hook from the loop itself.
    static void OnQueued(int descriptor, void* context) {
        auto* self = static_cast<PortalHotkeys*>(context);
        uint64_t count;
        // The read sets the counter back to zero, so the descriptor stops being ready. Three
        // presses before the loop runs make one wake with a count of 3, and the loop below empties
        // the queue whatever the count.
        ssize_t ignored = read(descriptor, &count, sizeof count);
        (void)ignored;
        while (!self->pending_.empty()) {
            // The combination is copied and removed before delivery: a dialog opened by the launch
            // may run a message loop that enters this function again, and it must not find the
            // same press.
            Combo combo = self->pending_.front();
            self->pending_.pop_front();
            DeliverCombination(combo);
        }
    }

    // The session is closed while the dialogs are open; closing the configuration dialog
    // rebuilds the table, which is bound anew.
    static void OnWindow(const std::string& templateName, bool opened, void* context) {
        auto* self = static_cast<PortalHotkeys*>(context);
        if (!LiftsBindings(templateName))
            return;
        // Dialogs are counted because several can be open at once. Going from 0 to 1 lifts the
        // bindings, 1 to 2 and back changes nothing, and only the return to 0 restores them.
        self->liftingDialogs_ += opened ? 1 : -1;
        bool lifted = self->liftingDialogs_ > 0;
        if (lifted == self->lifted_)
            return;
        self->lifted_ = lifted;
        // Opening needs no flag, as Settle closes an open session on lifted_ alone. After the last
        // dialog closes there may be no session left to tell Settle that work is due, so the flag
        // asks for one.
        self->rebindWanted_ = !lifted;
        self->Settle();
    }

    void ReadShortcuts() {
        // Cleared before reading, so an unreadable table leaves no shortcuts. Open then serves
        // without a session until the table changes.
        shortcuts_.clear();
        std::string error;
        std::optional<std::vector<EnabledHotkey>> hotkeys =
            ReadEnabledHotkeys(HotkeyTableFilePath(), &error);
        if (!hotkeys) {
            Say("no hotkeys for the desktop portal: " + error);
            return;
        }
        for (const EnabledHotkey& hotkey : DistinctHotkeys(*hotkeys)) {
            // A key without a trigger name is reported and left out, and the other hotkeys are
            // still bound.
            std::string trigger = PreferredTrigger(hotkey.combo);
            if (trigger.empty()) {
                Say("the desktop portal cannot take the hotkey " + ComboText(hotkey.combo) +
                    " (panel " + std::to_string(hotkey.panel) + ", button " +
                    std::to_string(hotkey.button) + "): the key has no name there");
                continue;
            }
            std::string id = ShortcutId(hotkey.combo);
            // The id comes from the combination, and the portal's answers and signals are matched
            // by it. keys stays nullopt until Bound fills it in.
            shortcuts_[id] = {hotkey, {id, ShortcutDescription(hotkey), trigger}, std::nullopt};
        }
    }

    std::vector<WantedShortcut> Wanted() const {
        std::vector<WantedShortcut> wanted;
        for (const auto& [id, shortcut] : shortcuts_)
            wanted.push_back(shortcut.wanted);
        return wanted;
    }

    static std::string Named(const Shortcut& shortcut) {
        return ComboText(shortcut.hotkey.combo) + " (panel " +
               std::to_string(shortcut.hotkey.panel) + ", button " +
               std::to_string(shortcut.hotkey.button) + ")";
    }

    // The route ends for good; the X11 route alone serves from now on.
    void GiveUp(const std::string& why) {
        // Makes a second call harmless, so the reason is told once. The phase stays Off
        // afterwards: Rebind reaches only Settle, which acts in Serving alone.
        if (phase_ == Phase::Off)
            return;
        Say(why + "; hotkeys now come from X11 only");
        if (!session_.empty())
            CloseSession(nullptr);
        TurnOff();
    }

    // Gives up the pending request, the calls and the subscriptions, but leaves the eventfd to
    // Stop, so presses already queued can still be delivered by the loop. Both callers close the
    // session first, while session_ still names it.
    void TurnOff() {
        phase_ = Phase::Off;
        request_.Cancel();
        call_ = bus::Slot();
        activated_ = bus::Slot();
        deactivated_ = bus::Slot();
        changed_ = bus::Slot();
        owner_ = bus::Slot();
        closed_ = bus::Slot();
        UnwatchTopLevelWindows(OnWindow, this);
        held_.Clear();
    }

    static std::string ErrorName(sd_bus_message* reply) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        return error && error->name ? error->name : "no answer";
    }

    // The line may contain text from the desktop, so it goes in as an argument; a percent sign in
    // it is not read as a format.
    static void Say(const std::string& line) { Warn("%s", line.c_str()); }

    void Trace(const std::string& what) const {
        if (trace_)
            Warn("portal: %s", what.c_str());
    }

    Phase phase_ = Phase::Off;
    std::map<std::string, Shortcut> shortcuts_; // by id
    std::string session_;                       // the session's handle while it is open
    PortalRequest request_;
    bus::Slot call_, activated_, deactivated_, changed_, owner_, closed_;
    HeldShortcuts held_;
    std::deque<Combo> pending_; // keystrokes for the loop
    int queue_ = -1;
    bool lifted_ = false;
    int liftingDialogs_ = 0;
    bool rebindWanted_ = false;
    bool trace_ = false;
};

// Empty before StartPortalHotkeys and after StopPortalHotkeys. After GiveUp the object still
// exists, so callers that want a live route ask InUse as well.
std::unique_ptr<PortalHotkeys>& Source() {
    static std::unique_ptr<PortalHotkeys> source;
    return source;
}

} // namespace

bool StartPortalHotkeys() {
    // The connection first: its own end-of-process flush then runs after the session's
    // Close is queued below.
    if (Source() || !bus::Connection(bus::Bus::Session))
        return false;
    // True means only that the setup has begun. The portal answers later through the loop, and a
    // refusal shows in InUse, not in this result.
    Source() = std::make_unique<PortalHotkeys>();
    Source()->Start();
    std::atexit(StopPortalHotkeys);
    return true;
}

// Without a source, or after GiveUp, a changed table has no effect here.
void PortalHotkeysChanged() {
    if (Source())
        Source()->Rebind();
}

void StopPortalHotkeys() {
    // The destructor calls Stop, which closes the session. Resetting an empty pointer does
    // nothing, so an earlier stop and the one at exit can both run.
    Source().reset();
}

std::optional<std::string> PortalRouteStatus() {
    // No value means that the portal route is not in use, either never started or given up; a
    // route still waiting for the desktop does have a status.
    if (!Source() || !Source()->InUse())
        return std::nullopt;
    return Source()->Status();
}

std::optional<std::vector<std::string>> PortalBindingLines() {
    if (!Source() || !Source()->InUse())
        return std::nullopt;
    return Source()->BindingLines();
}

} // namespace tolvex
