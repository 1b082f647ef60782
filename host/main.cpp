// tolvex-host: loads the library, opens a bar beside a file list, and runs the message
// loop until Exit or the end of input.
#include "bar/bar_messages.h"
#include "host/host.h"
#include "platform/bus/scopes.h"
#include "platform/compositor/activation_tokens.h"
#include "platform/compositor/combination_keystrokes.h"
#include "platform/headless/headless.h"
#include "platform/hotkey_route/hotkey_route.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/settings_folder.h"
#include "platform/kernel/windows_directory.h"
#include "platform/user/display.h"
#include "settings/settings_schema.h"

#include <cctype>
#include <cstdio>
#include <sys/stat.h>

namespace host {
namespace {

typedef HINSTANCE (*ButinProc)(HWND, WORD);
typedef HWND (*DobutProc)(HWND, WORD, WORD);
typedef int (*ButoutProc)(void);

struct Host {
    HWND window = 0;
    HINSTANCE library = 0;
    ButinProc butin = nullptr;
    DobutProc dobut = nullptr;
    ButoutProc butout = nullptr;
    bool fileList = true;
    HWND bar = 0;
    bool openingBar = false; // the notices of a first run wait inside DOBUT
};

Host g_host;

bool BarOpen() {
    return g_host.bar != 0 && IsWindow(g_host.bar);
}

void OpenBar() {
    if (BarOpen() || g_host.openingBar) {
        return;
    }
    g_host.openingBar = true;
    g_host.bar = g_host.fileList ? g_host.dobut(g_host.window, ID_DIRECTORY, ID_FILES)
                                 : g_host.dobut(g_host.window, 0, 0);
    g_host.openingBar = false;
}

// Also reached from inside a dialog's loop (Exit while a launch waits in its dialog):
// the process ends here, so nothing returns into the library after it is freed.
[[noreturn]] void Finish() {
    if (BarOpen()) {
        SendMessage(g_host.bar, WM_CLOSE, 0, 0);
    }
    g_host.bar = 0;
    StopInstance();
    g_host.butout();
    FreeLibrary(g_host.library);
    tolvex::PlatformExit(0);
}

BOOL OnCommand(HWND window, WPARAM id, LPARAM lParam) {
    switch (id) {
    case ID_DIRECTORY:
        if (HIWORD(lParam) == EN_KILLFOCUS) {
            FillFileList(window);
        }
        return TRUE;
    case IDOK: // Enter: only in the directory edit does it mean "list this directory"
        if (GetFocus() == GetDlgItem(window, ID_DIRECTORY)) {
            FillFileList(window);
        }
        return TRUE;
    case ID_BAR: OpenBar(); return TRUE;
    case ID_EXIT: Finish();
    case BAR_CLOSED_COMMAND: g_host.bar = 0; return TRUE;
    default: return FALSE;
    }
}

bool IsDirectory(const std::string& dosPath) {
    std::optional<std::string> path = tolvex::DosToHostPath(dosPath);
    struct stat info;
    return path && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A directory given relative to the current one is shown from its drive: a launch changes
// the current directory, and the text must still name the same place after it.
std::string FromItsDrive(const std::string& dosPath) {
    bool full = dosPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(dosPath[0])) &&
                dosPath[1] == ':' && dosPath[2] == '\\';
    std::optional<std::string> path = tolvex::DosToHostPath(dosPath);
    if (full || !path) {
        return dosPath;
    }
    return tolvex::HostToDosPath(*path).value_or(dosPath);
}

[[noreturn]] void Fail(const std::string& message, int status) {
    tolvex::Warn("%s", message.c_str());
    std::exit(status);
}

void LoadTolvex() {
    g_host.library = LoadLibrary("TOLVEX");
    if (g_host.library < 32) {
        Fail("cannot load the TOLVEX library", 2);
    }
    g_host.butin = reinterpret_cast<ButinProc>(GetProcAddress(g_host.library, "BUTIN"));
    g_host.dobut = reinterpret_cast<DobutProc>(GetProcAddress(g_host.library, "DOBUT"));
    g_host.butout = reinterpret_cast<ButoutProc>(GetProcAddress(g_host.library, "BUTOUT"));
    if (!g_host.butin || !g_host.dobut || !g_host.butout) {
        Fail("the TOLVEX library lacks BUTIN, DOBUT or BUTOUT", 2);
    }
}

std::unique_ptr<tolvex::InputSource> OpenInput(const Options& options) {
    if (!options.script) {
        return nullptr;
    }
    std::unique_ptr<tolvex::InputSource> script = tolvex::OpenScript(*options.script);
    if (!script) {
        Fail("cannot read the script " + *options.script, 2);
    }
    return script;
}

// Closing the window ends much more than the window: it asks first. Exit does not ask.
void AskToFinish(HWND window) {
    if (MessageBox(window, "Closing this window ends the bar and every hotkey. End Tolvex?",
                   "End Tolvex", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        Finish();
    }
}

} // namespace

BOOL HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_CLOSE: AskToFinish(window); return TRUE;
    case HOST_KEY_MESSAGE:
        tolvex::DeliverCombination({static_cast<uint16_t>(wParam), static_cast<uint16_t>(lParam)});
        return TRUE;
    case HOST_PRESS_MESSAGE:
        RunPress(static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    case HOST_PRESS_DONE_MESSAGE: AnswerPress(); return TRUE;
    case HOST_SAVE_FAILED_MESSAGE: TellSaveFailureOnTheDesktop(); return TRUE;
    default: return FALSE;
    }
}

HWND HostWindow() {
    return g_host.window;
}

HWND OpenBarWindow() {
    return BarOpen() ? g_host.bar : 0;
}

HINSTANCE LibraryInstance() {
    return g_host.library;
}

int Run(const std::vector<std::string>& arguments) {
    std::string error;
    std::optional<Options> options = ParseOptions(arguments, &error);
    if (!options) {
        Fail(error + " (see tolvex-host --help)", 2);
    }
    if (options->help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (options->autostart) {
        return SetAutostart(*options->autostart);
    }
    ApplyPlatformSettings(*options);
    if (std::string unsafe;
        !tolvex::SettingsFolderIsSafe(tolvex::ConfiguredWindowsDirectory(), &unsafe)) {
        Fail(unsafe, 2);
    }
    const std::string directory =
        options->directory ? FromItsDrive(*options->directory) : CurrentDosDirectory();
    if (!IsDirectory(directory)) {
        Fail("--dir " + options->directory.value_or(directory) + " names no directory", 2);
    }
    const std::string controlSocket = TakeInstanceOrHandOver(*options);
    WatchSignals();
    // Status 1 belongs to a failed expect; every set-up failure is 2.
    if (!tolvex::StartDisplay(options->display, OpenInput(*options))) {
        return 2;
    }
    TellFailedStarts();
    tolvex::bus::PlaceStartsInScopes();
    if (!tolvex::LaunchFeedbackOff()) {
        tolvex::compositor::HandActivationTokens();
    }
    g_host.fileList = options->fileList;
    g_host.window = CreateDialogIndirect(0, &HOST_TEMPLATE, 0, HostProc);
    TellSaveFailures();
    // Before the library's notices, which would call an unreadable file missing.
    tolvex::ReportUnreadableProfile(SETTINGS_FILE);
    if (options->barOnly) {
        tolvex::CurrentDisplay()->KeepHidden(g_host.window);
    }
    SetDlgItemText(g_host.window, ID_DIRECTORY, directory.c_str());
    FillFileList(g_host.window);
    LoadTolvex();
    OfferBarExtras();
    g_host.butin(g_host.window, 0);
    OpenBar();
    // A script run is a test or a demonstration: it takes the desktop's keys only when asked.
    // Only the host that holds its display's instance talks to the compositor.
    tolvex::StartCompositorHotkeys(options->script.has_value(), controlSocket);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
    }
    Finish();
}

} // namespace host

int main(int argc, char** argv) {
    tolvex::SetProgramName("tolvex-host");
    return host::Run(std::vector<std::string>(argv + 1, argv + argc));
}
