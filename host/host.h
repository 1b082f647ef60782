// tolvex-host: the application a user starts, a file list window beside the bar.
#pragma once

#include "platform/control/control.h"
#include "platform/kernel/platform_settings.h"
#include "platform/kernel/program_start.h"
#include "platform/win16.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

enum {
    ID_DIRECTORY = 101,
    ID_FILES = 102,
    ID_BAR = 103,
    ID_EXIT = IDCANCEL,
    HOST_KEY_MESSAGE = 1100,         // wParam key, lParam modifiers: a combination through the hook
    HOST_PRESS_MESSAGE = 1101,       // wParam panel, lParam button: a press from outside
    HOST_PRESS_DONE_MESSAGE = 1102,  // the press posted before it has run: its reply goes
    HOST_SAVE_FAILED_MESSAGE = 1103, // a run of failed saves began: tell the desktop
};

struct Options {
    std::optional<std::string> script; // a file, or "-" for standard input
    bool fileList = true;
    bool barOnly = false; // the bar stands alone: no file list, the host's window never shown
    std::optional<std::string> directory; // DOS form
    std::string display;                  // empty: the platform chooses
    std::optional<std::string> socket;    // the control socket, instead of the usual one
    bool help = false;
    std::optional<bool> autostart; // --autostart on|off: write or remove the login entry
    // --windir, --drives and --exec-log, in the order given.
    std::vector<std::pair<tolvex::PlatformSetting, std::string>> platformSettings;
};

// Parses the command line; on a bad option, why names it in one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* why);
// Hands the options that stand for platform settings to the platform.
void ApplyPlatformSettings(const Options& options);
// What --help prints: the synopsis, what the program is, a line for each option.
std::string Usage();

// Writes (on) or removes (off) the entry that starts this program at login, in
// $XDG_CONFIG_HOME/autostart/, and says which file on standard output; the status to exit with.
int SetAutostart(bool on);

extern const DialogTemplate HOST_TEMPLATE;

// The plain files of a host directory, hidden ones left out, sorted.
std::vector<std::string> PlainFiles(const std::string& hostDirectory);
// The current directory in DOS form, through the drive map.
std::string CurrentDosDirectory();
// Fills list 102 from the directory named in edit 101.
void FillFileList(HWND window);

BOOL HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The host window, and the bar while it is open (else 0).
HWND HostWindow();
HWND OpenBarWindow();
HINSTANCE LibraryInstance(); // the loaded TOLVEX module

// Icons, tooltips, the right click's menu and drops for the bar's buttons, on a display
// that shows them.
void OfferBarExtras();

// The one host of a display: takes the control socket, or hands over to the host that has
// it (it shows its bar) and ends the process with status 0. Interactive starts and those
// given --socket take part; other scripted runs stay independent. The socket taken, empty
// when the host runs without one.
std::string TakeInstanceOrHandOver(const Options& options);
void StopInstance();

// Requests from outside: the control socket's and those of signals.
std::string AnswerRequest(const control::Request& request);
// A press from outside runs from the message loop once its reply is owed; the reply goes
// once it has run, or once the dialog of a launch that asks for one is open.
void RunPress(int panel, int button);
void AnswerPress();

// Programs that cannot start are told: a line on standard error, a desktop notification
// naming the button and the program, and the reply to a press from outside.
void TellFailedStarts();
std::string FailureText(const tolvex::ProgramStart& start); // cannot start "x": why
// While a press from outside runs, its button is the one that starts the program.
void PressingButton(int panel, int button);
void PressEnded();

// SIGHUP reads the settings again; SIGTERM and SIGINT end the host as Exit does.
void WatchSignals();

// A run of failed saves is told on the desktop as well as on standard error.
void TellSaveFailures();
void TellSaveFailureOnTheDesktop(); // for HOST_SAVE_FAILED_MESSAGE

} // namespace host
