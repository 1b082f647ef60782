// What the desktop shows of the bar's buttons beyond their labels (icon, tooltip, the right
// click's menu) and what files or a desktop entry dropped on one do. The bar is the
// library's; this reads its settings as the bar does and acts through the bar's messages.
#include "bar/bar_messages.h"
#include "host/host.h"
#include "platform/apps/button_settings.h"
#include "platform/apps/command_words.h"
#include "platform/apps/desktop_entry.h"
#include "platform/apps/hotkey_names.h"
#include "platform/kernel/messages.h"
#include "platform/user/button_extras.h"
#include "platform/user/message_loop.h"
#include "resources/panbar.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

using tolvex::apps::ButtonSettings;

// Positions in the menu that ExtrasOf builds, which MenuChosen gets back as line. The two must
// keep the same order; the hotkey line at index 2 has no value here, so choosing it does nothing.
enum MenuLineIndex { MENU_START = 0, MENU_CONFIGURE = 1 };

// ButtonOf fills this only after checking both parts, so code that receives one can rely on panel
// 1 to 99.
struct BarButton {
    int panel = 0;
    int button = 0; // 1 to 12
};

// The panel is the one the bar shows, which a hotkey may have left behind currentPanel.
std::optional<BarButton> ButtonOf(HWND dialog, WORD id) {
    HWND bar = OpenBarWindow();
    // Without the test for no bar, a dialog of 0 would equal a bar of 0 and pass.
    if (!bar || dialog != bar || id < ID_FIRST_BAR_BUTTON || id > ID_LAST_BAR_BUTTON)
        return std::nullopt;
    char number[8] = "";
    GetDlgItemText(bar, ID_BAR_PANEL_NUMBER, number, sizeof number);
    // Empty or non-numeric text gives 0, which the range check below turns into no button.
    int panel = std::atoi(number);
    if (panel < 1 || panel > 99)
        return std::nullopt;
    return BarButton{panel, id - BUTTON_NUMBER_BASE};
}

void Say(const std::string& message) {
    tolvex::Warn("%s", message.c_str());
}

std::string Where(const BarButton& where) {
    return "button " + std::to_string(where.button) + " of panel " + std::to_string(where.panel);
}

// A set key whose hotkey is switched off gets " (off)" after its name; key 0, no hotkey at all,
// shows the bare name.
std::string HotkeyText(const ButtonSettings& button) {
    std::string name = tolvex::apps::HotkeyName(button.key, button.modifiers, LibraryInstance());
    return button.hotkeyOn || button.key == 0 ? name : name + " (off)";
}

// The argument text is added for FIXED_ARGS alone; other modes show just their name.
std::string ArgumentsText(const ButtonSettings& button) {
    std::optional<uint16_t> mode = tolvex::apps::ModeOf(button);
    if (!mode)
        return "as the button started last (no mode: \"" + button.mode + "\")";
    std::string text = tolvex::apps::ModeName(*mode);
    return *mode == FIXED_ARGS ? text + ": " + button.arguments : text;
}

std::string Tooltip(const ButtonSettings& button) {
    if (tolvex::apps::IsBlank(button))
        return "";
    return "Program: " + button.program + "\nArguments: " + ArgumentsText(button) +
           "\nHotkey: " + HotkeyText(button);
}

// On refusal the stored settings stay as they were and the message says so.
void ProgramFromEntry(HWND bar, const BarButton& where, const std::string& path) {
    std::string refusal;
    std::optional<tolvex::apps::ButtonProgram> program =
        tolvex::apps::ProgramFromDesktopEntry(path, &refusal);
    if (!program) {
        Say(refusal + "; " + Where(where) + " unchanged");
        return;
    }
    tolvex::apps::WriteButtonProgram(where.panel, where.button, *program);
    // Sent after the write, so that the bar's reload finds the new program in the settings.
    SendMessage(bar, BAR_RELOAD_MESSAGE, 0, 0);
}

void StartWithFiles(const BarButton& where, const std::vector<std::string>& paths) {
    // Read at the moment of the drop, so the current settings decide what starts.
    ButtonSettings button = tolvex::apps::ReadButtonSettings(where.panel, where.button);
    if (tolvex::apps::IsBlank(button)) {
        Say("files dropped on " + Where(where) +
            " start nothing: it is Blank (drop an application's desktop entry on it to "
            "program it)");
        return;
    }
    std::string why;
    std::optional<std::string> line = tolvex::apps::CommandWithFiles(button, paths, &why);
    if (!line) {
        Say(why + "; nothing started");
        return;
    }
    // WinExec reports failure by a value below 32.
    if (WinExec(line->c_str(), SW_SHOWNORMAL) < 32)
        Say("cannot start " + button.program + " with the files dropped on " + Where(where));
}

class BarExtras : public tolvex::ButtonExtrasSource {
  public:
    // Nothing is offered for other dialogs or for controls outside the bar's button range.
    std::optional<tolvex::ButtonExtras> ExtrasOf(HWND dialog, WORD id) override {
        std::optional<BarButton> where = ButtonOf(dialog, id);
        if (!where)
            return std::nullopt;
        ButtonSettings button = tolvex::apps::ReadButtonSettings(where->panel, where->button);
        tolvex::ButtonExtras extras;
        extras.icon = button.icon;
        extras.tooltip = Tooltip(button);
        extras.menu = {
            {"Start", true}, {"Configure\u2026", true}, {"Hotkey: " + HotkeyText(button), false}};
        // True for a Blank button too, since a dropped desktop entry can program it.
        extras.takesDrops = true;
        return extras;
    }

    void MenuChosen(HWND dialog, WORD id, size_t line) override {
        std::optional<BarButton> where = ButtonOf(dialog, id);
        if (!where)
            return;
        if (line == MENU_START) {
            // Start is delivered as a click on the button instead of launching here, so the press
            // takes the bar's own path.
            tolvex::InputEvent click;
            click.kind = tolvex::InputEvent::Kind::Click;
            click.window = dialog;
            click.control = id;
            tolvex::DeliverInput(click);
        } else if (line == MENU_CONFIGURE) {
            SendMessage(dialog, BAR_CONFIGURE_MESSAGE, WPARAM(where->panel), where->button);
        }
    }

    void Dropped(HWND dialog, WORD id, const std::vector<std::string>& paths) override {
        std::optional<BarButton> where = ButtonOf(dialog, id);
        if (!where || paths.empty())
            return;
        // Only a single desktop entry programs the button. Two entries, or an entry beside a
        // document, go to StartWithFiles as plain files.
        if (paths.size() == 1 && tolvex::apps::IsDesktopEntryPath(paths[0]))
            ProgramFromEntry(dialog, *where, paths[0]);
        else
            StartWithFiles(*where, paths);
    }
};

// Static, because the platform is handed its address and calls it later.
BarExtras g_barExtras;

} // namespace

// Run calls this after LoadTolvex, as HotkeyText needs the library's instance, and before the bar
// opens.
void OfferBarExtras() {
    tolvex::SetButtonExtrasSource(&g_barExtras);
}

} // namespace host
