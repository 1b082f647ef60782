// LaunchButton: starts the program of button controlId - 1539 of currentPanel with the
// arguments of its mode.
#include "core/bar_ids.h"
#include "core/scratch_buffers.h"
#include "core/tolvex.h"
#include "launch/command_line.h"
#include "launch/launch.h"
#include "settings/settings_file.h"

namespace {

enum { PROGRAM_SIZE = 128, MODE_SIZE = 10, FIXED_ARGUMENTS_SIZE = 128 };
enum { NO_ARGS = 0, SOURCE_ARGS = 1, DIALOG_ARGS = 2, FIXED_ARGS = 3 };

void ReadButtonKey(LPCSTR keyFormat, int button, LPSTR into, int size) {
    wsprintf(g_state.keyBuffer, keyFormat, button);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, "", into, size,
                            SETTINGS_FILE);
}

// Only the exact texts "0" to "3" name a mode; anything else keeps the mode in force.
void RecogniseArgMode(LPCSTR text) {
    if (text[0] >= '0' && text[0] <= '3' && text[1] == '\0') {
        g_state.argMode = static_cast<uint16_t>(text[0] - '0');
    }
}

void Append(LPCSTR text) {
    AppendToCommandLine(text, lstrlen(text));
}

// A cancelled dialog, or one that could not be made, still starts the program.
bool AddDialogLine(HWND bar) {
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetProcAddress(g_state.instance, "CmdLineDlg"));
    const int result = DialogBox(g_state.instance, "CMDLINE", bar, proc);
    if (!LibraryStarted()) {
        return false;
    }
    if (result == 1) {
        Append(g_state.dialogLine);
    }
    return true;
}

bool AddFixedArguments(int button) {
    wsprintf(g_state.keyBuffer, "arg%d", button);
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, "", g_state.valueBuffer,
                            FIXED_ARGUMENTS_SIZE, SETTINGS_FILE);
    Append(g_state.valueBuffer);
    return true;
}

// False when the launch cannot go on.
bool AddArguments(HWND bar, int button) {
    switch (g_state.argMode) {
    case SOURCE_ARGS: return g_state.hostEditId != 0 ? AddHostFiles() : AddChosenFiles(bar);
    case DIALOG_ARGS: return AddDialogLine(bar);
    case FIXED_ARGS: return AddFixedArguments(button);
    default: return true;
    }
}

void Launch(HWND bar, int button) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    ReadButtonKey("cmd%d", button, g_state.commandLine, PROGRAM_SIZE);
    Append(" ");
    ReadButtonKey("sarg%d", button, g_state.valueBuffer, MODE_SIZE);
    RecogniseArgMode(g_state.valueBuffer);
    if (AddArguments(bar, button)) {
        WinExec(g_state.commandLine, SW_SHOWNORMAL);
    }
}

} // namespace

void SignalFilesLeftOut(void) {
    MessageBeep(0);
}

// The scratch buffers, argMode and the source files dialog's state exist once, so a
// launch asked for while another waits in its dialog (a hotkey pressed there) is
// refused with a beep instead of overwriting the first.
int LaunchButton(HWND bar, WORD controlId) {
    if (controlId < ID_FIRST_BAR_BUTTON || controlId > ID_LAST_BAR_BUTTON || !LibraryStarted()) {
        return 0;
    }
    if (g_state.launchInProgress) {
        MessageBeep(0);
        return 0;
    }
    g_state.launchInProgress = 1;
    Launch(bar, controlId - BUTTON_NUMBER_BASE);
    g_state.launchInProgress = 0;
    return 0;
}
