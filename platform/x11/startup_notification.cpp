#include "platform/x11/startup_notification.h"
#include "platform/kernel/path_names.h"
#include "platform/user/input_sources.h"
#include "platform/x11/window_property.h"

#define SN_API_NOT_YET_FROZEN
#include <libsn/sn-launcher.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <utility>

namespace tolvex::x11 {
namespace {

constexpr auto kTimeout = std::chrono::seconds(15);
constexpr auto kCheckEvery = std::chrono::milliseconds(500); // has the program ended?
constexpr auto kCalibrateEvery = std::chrono::minutes(10);

bool Ended(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

int IgnoreError(::Display*, XErrorEvent*) {
    return 0;
}

// A window may be gone before its properties are read: its errors are not errors here.
class ErrorsIgnored {
  public:
    explicit ErrorsIgnored(::Display* x) : x_(x), previous_(XSetErrorHandler(IgnoreError)) {}
    ~ErrorsIgnored() {
        XSync(x_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

  private:
    ::Display* x_;
    XErrorHandler previous_;
};

} // namespace

StartupNotification::~StartupNotification() {
    RemoveStartWatcher(this);
    while (!pending_.empty())
        End(0);
    timer_.Close();
    if (sn_)
        sn_display_unref(sn_);
    if (x_) {
        UnwatchDescriptor(ConnectionNumber(x_));
        XCloseDisplay(x_);
    }
}

bool StartupNotification::Start(const char* displayName) {
    x_ = XOpenDisplay(displayName);
    if (!x_)
        return false;
    sn_ = sn_display_new(x_, nullptr, nullptr);
    Window root = DefaultRootWindow(x_);
    XSelectInput(x_, root, SubstructureNotifyMask);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    clock_ = XCreateWindow(x_, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
    timer_.Open(OnTimer, this);
    ServerTime();
    WatchDescriptor(ConnectionNumber(x_), OnEvents, this);
    timer_.Watch();
    AddStartWatcher(this);
    return true;
}

// The server's time, for the window manager's focus rules: a property change on our own
// window comes back with it. A round trip before every start would hold each start up, so
// the server's clock is read now and then and followed on ours in between.
Time StartupNotification::ServerTime() {
    auto now = Clock::now();
    if (!calibrated_ || now - calibrated_->at > kCalibrateEvery) {
        unsigned char none = 0;
        XChangeProperty(x_, clock_, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &none, 0);
        XEvent event;
        XWindowEvent(x_, clock_, PropertyChangeMask, &event);
        calibrated_ = Calibration{Clock::now(), event.xproperty.time};
        return event.xproperty.time;
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - calibrated_->at);
    return static_cast<Time>((calibrated_->serverTime + elapsed.count()) & 0xffffffffUL);
}

void StartupNotification::Preparing(ProgramStart& start) {
    std::string name = FileNameOf(start.path);
    SnLauncherContext* context = sn_launcher_context_new(sn_, DefaultScreen(x_));
    sn_launcher_context_set_name(context, name.c_str());
    sn_launcher_context_set_description(context, ("Starting " + name).c_str());
    sn_launcher_context_set_binary_name(context, start.path.c_str());
    // Icon themes name a program's icon after it; window managers match by class too.
    sn_launcher_context_set_icon_name(context, name.c_str());
    sn_launcher_context_set_wmclass(context, name.c_str());
    sn_launcher_context_initiate(context, "tolvex", name.c_str(), ServerTime());
    XFlush(x_);
    std::string id = sn_launcher_context_get_startup_id(context);
    start.environment.push_back("DESKTOP_STARTUP_ID=" + id);
    start.notes.push_back("startup id " + id);
    if (preparing_) // a start that never finished: its sequence ends now
        sn_launcher_context_unref(preparing_);
    preparing_ = context;
}

void StartupNotification::Finished(const ProgramStart& start) {
    SnLauncherContext* context = std::exchange(preparing_, nullptr);
    if (!context)
        return;
    pending_.push_back(Sequence{context, sn_launcher_context_get_startup_id(context),
                                FileNameOf(start.path), start.pid, Clock::now() + kTimeout});
    if (!start.pid) {
        End(pending_.size() - 1);
        return;
    }
    ArmTimer();
}

void StartupNotification::End(size_t index) {
    sn_launcher_context_complete(pending_[index].context);
    sn_launcher_context_unref(pending_[index].context);
    pending_.erase(pending_.begin() + static_cast<long>(index));
    XFlush(x_);
}

void StartupNotification::ArmTimer() {
    if (pending_.empty())
        timer_.Disarm();
    else
        timer_.ArmOnce(kCheckEvery);
}

void StartupNotification::EndOverdue() {
    for (size_t i = pending_.size(); i-- > 0;)
        if (Clock::now() >= pending_[i].deadline || Ended(pending_[i].pid))
            End(i);
}

std::string StartupNotification::TextProperty(Window window, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(x_, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

// The window says which start it belongs to, or whose process it is, or at least its
// class names the program.
bool StartupNotification::Matches(Window window, const Sequence& sequence) {
    if (TextProperty(window, XInternAtom(x_, "_NET_STARTUP_ID", False)) == sequence.id)
        return true;
    std::vector<long> pid =
        LongsProperty(x_, window, XInternAtom(x_, "_NET_WM_PID", False), XA_CARDINAL, 1);
    if (pid.size() == 1 && static_cast<pid_t>(pid[0]) == sequence.pid)
        return true;
    XClassHint hint{};
    bool sameClass = false;
    if (XGetClassHint(x_, window, &hint)) {
        sameClass = (hint.res_name && strcasecmp(hint.res_name, sequence.name.c_str()) == 0) ||
                    (hint.res_class && strcasecmp(hint.res_class, sequence.name.c_str()) == 0);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return sameClass;
}

void StartupNotification::Mapped(Window window) {
    ErrorsIgnored ignored(x_);
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (Matches(window, pending_[i])) {
            End(i);
            return;
        }
    }
}

// A new top-level window is followed on its own, so that its map is seen also once a
// window manager has put it in a frame; one already mapped counts at once.
void StartupNotification::Follow(Window window) {
    bool mapped;
    {
        ErrorsIgnored ignored(x_);
        XSelectInput(x_, window, StructureNotifyMask);
        XWindowAttributes attributes;
        mapped =
            XGetWindowAttributes(x_, window, &attributes) && attributes.map_state != IsUnmapped;
    }
    if (mapped)
        Mapped(window);
}

void StartupNotification::OnEvents(int, void* self) {
    auto* notification = static_cast<StartupNotification*>(self);
    ::Display* x = notification->x_;
    while (XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        sn_display_process_event(notification->sn_, &event);
        if (notification->pending_.empty())
            continue;
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect &&
            event.xcreatewindow.parent == DefaultRootWindow(x))
            notification->Follow(event.xcreatewindow.window);
        else if (event.type == MapNotify && !event.xmap.override_redirect)
            notification->Mapped(event.xmap.window);
    }
}

void StartupNotification::OnTimer(void* self) {
    auto* notification = static_cast<StartupNotification*>(self);
    notification->EndOverdue();
    notification->ArmTimer();
}

} // namespace tolvex::x11
