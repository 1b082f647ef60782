// LaunchButton: starts the program of a button of currentPanel with the arguments of its
// mode.
#include "core/scratch_buffers.h"
#include "launch/command_line.h"
#include "launch/launch.h"
#include "resources/panbar.h"
#include "settings/settings_schema.h"

namespace {

void ReadButtonKey(const SettingsKey& key, int button, LPSTR into) {
    wsprintf(g_state.keyBuffer, key.name, button);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, key.missing, into, key.size,
                            SETTINGS_FILE);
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
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    ReadButtonKey(ARGUMENTS_KEY, button, g_state.valueBuffer);
    Append(g_state.valueBuffer);
    return true;
}

// False when the launch cannot go on.
bool AddArguments(HWND bar, int button, uint16_t argMode) {
    switch (argMode) {
    case SOURCE_ARGS: return g_state.hostEditId != 0 ? AddHostFiles() : AddChosenFiles(bar);
    case DIALOG_ARGS: return AddDialogLine(bar);
    case FIXED_ARGS: return AddFixedArguments(button);
    default: return true;
    }
}

void Launch(HWND bar, int button) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    ReadButtonKey(PROGRAM_KEY, button, g_state.commandLine);
    Append(" ");
    ReadButtonKey(ARG_MODE_KEY, button, g_state.valueBuffer);
    // A text that names no mode leaves the mode in force, whoever set it last.
    g_state.argMode = ArgModeOf(g_state.valueBuffer, g_state.argMode);
    if (AddArguments(bar, button, g_state.argMode)) {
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
