// A program that cannot start is told to the user: one line on standard error, a desktop
// notification naming the button and the program, and the reply to a press from outside.
#include "bar/bar_messages.h"
#include "host/host.h"
#include "platform/bus/notifications.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/program_start.h"
#include "platform/user/message_loop.h"
#include "resources/panbar.h"
#include "settings/settings_schema.h"

#include <cstdio>

namespace host {
namespace {

struct PressedButton {
    bool active = false;
    int panel = 0, button = 0;
};

PressedButton g_pressed;

// As the bar reads it (a missing label shows its own key name), but not cut.
std::string LabelOf(int panel, int button) {
    char section[16], key[16], label[256];
    wsprintf(section, PANEL_SECTION_FORMAT, panel);
    wsprintf(key, LABEL_KEY.name, button);
    GetPrivateProfileString(section, key, key, label, sizeof label, SETTINGS_FILE);
    return label;
}

// The label of the bar button whose press or click started the program; empty when a
// hotkey or something else did.
std::string ButtonLabel() {
    if (g_pressed.active)
        return LabelOf(g_pressed.panel, g_pressed.button);
    const tolvex::InputEvent* input = tolvex::InputInProgress();
    HWND bar = OpenBarWindow();
    if (!bar || !input || input->kind != tolvex::InputEvent::Kind::Click || input->window != bar ||
        input->control < ID_FIRST_BAR_BUTTON || input->control > ID_LAST_BAR_BUTTON)
        return "";
    int panel = static_cast<int16_t>(LOWORD(SendMessage(bar, BAR_STATUS_MESSAGE, 0, 0)));
    return LabelOf(panel, input->control - BUTTON_NUMBER_BASE);
}

class FailureTeller : public tolvex::StartWatcher {
  public:
    void Finished(const tolvex::ProgramStart& start) override {
        if (start.pid)
            return;
        tolvex::Warn("%s", FailureText(start).c_str());
        std::string label = ButtonLabel();
        tolvex::bus::NotifyUser("Cannot start \"" + (label.empty() ? start.program : label) + "\"",
                                "\"" + start.program + "\": " + start.failure);
    }
};

} // namespace

std::string FailureText(const tolvex::ProgramStart& start) {
    return "cannot start \"" + start.program + "\": " + start.failure;
}

void TellFailedStarts() {
    static FailureTeller teller;
    tolvex::AddStartWatcher(&teller);
}

void PressingButton(int panel, int button) {
    g_pressed = PressedButton{true, panel, button};
}

void PressEnded() {
    g_pressed = PressedButton{};
}

} // namespace host
