// A save that fails is told on the desktop too, once for each run of failures: as a
// notification where a notification server owns its name on the session bus, else in a
// message box on the X11 display. The headless display shows nothing modal; the line on
// standard error is the whole report there.
#include "host/host.h"
#include "platform/bus/bus.h"
#include "platform/bus/notifications.h"
#include "platform/headless/headless.h"
#include "platform/kernel/save_reports.h"

#include <deque>

namespace host {
namespace {

const char kSummary[] = "Tolvex cannot save its settings";
const char kNotificationServer[] = "org.freedesktop.Notifications";

// Told from the message loop: a message box runs a loop of its own, which must not start
// inside the flush that found the failure.
std::deque<std::string> g_untold;

class DesktopTeller : public tolvex::SaveWatcher {
  public:
    void SaveFailing(const std::string& path, const std::string& reason) override {
        g_untold.push_back(tolvex::SaveFailureText(path, reason));
        PostMessage(HostWindow(), HOST_SAVE_FAILED_MESSAGE, 0, 0);
    }
};

} // namespace

void TellSaveFailures() {
    static DesktopTeller teller;
    tolvex::SetSaveWatcher(&teller);
}

void TellSaveFailureOnTheDesktop() {
    if (g_untold.empty())
        return;
    std::string text = g_untold.front();
    g_untold.pop_front();
    if (tolvex::bus::NameHasOwner(tolvex::bus::Bus::Session, kNotificationServer) == true)
        tolvex::bus::NotifyUser(kSummary, text);
    else if (!tolvex::CurrentHeadlessDisplay())
        MessageBox(HostWindow(), text.c_str(), kSummary, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace host
