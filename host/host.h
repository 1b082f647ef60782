// tolvex-host: the application a user starts, a file list window beside the bar.
#pragma once

#include "platform/control/control.h"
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
    HOST_KEY_MESSAGE = 1100, // wParam key, lParam modifiers: a combination through the hook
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
    size_t count = 0;              // options given
};

// Parses the command line; on a bad option, error names it in one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);
// The options that stand for platform settings become their environment variables.
void ExportPlatformSettings(const std::vector<std::string>& arguments);
extern const char USAGE[];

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

// The one host of a display: takes the control socket, or hands over to the host that has
// it (it shows its bar) and ends the process with status 0. Interactive starts and those
// given --socket take part; other scripted runs stay independent.
void TakeInstanceOrHandOver(const Options& options);
void StopInstance();

// Requests from outside: the control socket's and those of signals.
std::string AnswerRequest(const control::Request& request);
// SIGHUP reads the settings again; SIGTERM and SIGINT end the host as Exit does.
void WatchSignals();

} // namespace host
