// The host's command line, from one table. The options that name platform settings are
// handed to the platform, which prefers them to its environment variables.
#include "host/host.h"
#include "tools/command_line/command_line.h"

namespace host {
namespace {

using command_line::Shown;
using tolvex::PlatformSetting;

// Builds the option table with callbacks that write straight into the Options it is given, so
// parsing fills that object as it goes and the object must outlive the table. ParseOptions binds
// the table to the result it returns, while Usage binds it to a throwaway object for the help
// text. Platform settings are only collected in a list here; they reach the platform when
// ApplyPlatformSettings is called with the parsed options.
command_line::Table OptionTable(Options& o) {
    auto setting = [&o](PlatformSetting which) {
        // The setting is copied because the parameter is gone by the time the callback runs; the
        // options stay a reference, so the value lands in the caller's object.
        return [&o, which](const std::string& value) {
            o.platformSettings.emplace_back(which, value);
        };
    };
    return {
        {.name = "--script",
         .value = "FILE|-",
         .help = "run the automation script in FILE (- for standard input)",
         .take = [&o](const std::string& v) { o.script = v; }},
        {.name = "--no-file-list",
         .help = "no file list for the bar: source files come from a dialog",
         .take = [&o](const std::string&) { o.fileList = false; }},
        {.name = "--bar-only",
         .help = "the bar alone: no file list, the host window never shown",
         .take =
             [&o](const std::string&) {
                 // Clears the same flag as --no-file-list, so giving both, in either order,
                 // changes nothing more.
                 o.fileList = false;
                 o.barOnly = true;
             }},
        {.name = "--dir",
         .value = "DOSDIR",
         .help = "the file list's first directory (default: the current one)",
         .take = [&o](const std::string& v) { o.directory = v; }},
        {.name = "--windir",
         .value = "DIR",
         .help = "the Windows directory, where the settings files are",
         .take = setting(PlatformSetting::WindowsDirectory)},
        {.name = "--drives",
         .value = "MAP",
         .mayBeEmpty = true,
         .help = "the drive letters' folders, as c=/;d=/media/cdrom",
         .take = setting(PlatformSetting::Drives)},
        {.name = "--exec-log",
         .value = "FILE",
         .help = "write every command line the bar starts to FILE",
         .take = setting(PlatformSetting::ExecLog)},
        {.name = "--display",
         .value = "NAME",
         .choices = {"headless", "x11"},
         .help = "headless or x11 (default: x11 where DISPLAY is set)",
         .take = [&o](const std::string& v) { o.display = v; }},
        {.name = "--socket",
         .value = "PATH",
         .help = "the control socket to serve instead of the display's own",
         .take = [&o](const std::string& v) { o.socket = v; }},
        {.name = "--autostart",
         .value = "on|off",
         .choices = {"on", "off"},
         .shown = Shown::Alone,
         .help = "write or remove the login entry of the bar, then end",
         .take = [&o](const std::string& v) { o.autostart = v == "on"; }},
        {.name = "--help",
         .alias = "-h",
         .shown = Shown::Hidden,
         .help = "print this help and end",
         .take = [&o](const std::string&) { o.help = true; }},
    };
}

} // namespace

std::string Usage() {
    // The callbacks need an object to bind to; nothing reads this one afterwards.
    Options unused;
    return command_line::Help("tolvex-host", OptionTable(unused),
                              "A floating bar of programmable buttons with system-wide hotkeys.");
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* why) {
    Options options;
    // The callbacks have filled the options by the time this returns. On failure they may be half
    // filled, so the caller gets nullopt instead of them.
    if (!command_line::Parse(OptionTable(options), arguments, why))
        return std::nullopt;
    return options;
}

void ApplyPlatformSettings(const Options& options) {
    // Settings go over in the order their callbacks ran, and repeats are not merged here.
    for (const auto& [setting, value] : options.platformSettings)
        tolvex::GivePlatformSetting(setting, value);
}

} // namespace host
