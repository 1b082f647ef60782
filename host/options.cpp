// The host's command line, from one table. The options that name platform settings are
// handed to the platform, which prefers them to its environment variables.
#include "host/host.h"
#include "tools/command_line/command_line.h"

namespace host {
namespace {

using command_line::Shown;
using tolvex::PlatformSetting;

command_line::Table OptionTable(Options& o) {
    auto setting = [&o](PlatformSetting which) {
        return [&o, which](const std::string& value) {
            o.platformSettings.emplace_back(which, value);
        };
    };
    return {
        {.name = "--script",
         .value = "FILE|-",
         .take = [&o](const std::string& v) { o.script = v; }},
        {.name = "--no-file-list", .take = [&o](const std::string&) { o.fileList = false; }},
        {.name = "--dir",
         .value = "DOSDIR",
         .take = [&o](const std::string& v) { o.directory = v; }},
        {.name = "--windir", .value = "DIR", .take = setting(PlatformSetting::WindowsDirectory)},
        {.name = "--drives",
         .value = "MAP",
         .mayBeEmpty = true,
         .take = setting(PlatformSetting::Drives)},
        {.name = "--exec-log", .value = "FILE", .take = setting(PlatformSetting::ExecLog)},
        {.name = "--display",
         .value = "NAME",
         .choices = {"headless", "x11"},
         .take = [&o](const std::string& v) { o.display = v; }},
        {.name = "--socket", .value = "PATH", .take = [&o](const std::string& v) { o.socket = v; }},
        {.name = "--autostart",
         .value = "on|off",
         .choices = {"on", "off"},
         .shown = Shown::Alone,
         .take = [&o](const std::string& v) { o.autostart = v == "on"; }},
        {.name = "--help",
         .alias = "-h",
         .shown = Shown::Hidden,
         .take = [&o](const std::string&) { o.help = true; }},
    };
}

} // namespace

std::string Usage() {
    Options unused;
    return command_line::Synopsis("tolvex-host", OptionTable(unused));
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* why) {
    Options options;
    if (!command_line::Parse(OptionTable(options), arguments, why))
        return std::nullopt;
    return options;
}

void ApplyPlatformSettings(const Options& options) {
    for (const auto& [setting, value] : options.platformSettings)
        tolvex::GivePlatformSetting(setting, value);
}

} // namespace host
