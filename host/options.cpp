// The host's command line. Options that name platform settings win over the
// environment, so they are exported before the platform first reads a setting.
#include "host/host.h"

#include <cstdlib>

namespace host {
namespace {

struct SettingOption {
    const char* name;
    const char* variable;
};

const SettingOption SETTING_OPTIONS[] = {
    {"--windir", "TOLVEX_WINDIR"},
    {"--drives", "TOLVEX_DRIVES"},
    {"--exec-log", "TOLVEX_EXEC_LOG"},
    {"--display", "TOLVEX_DISPLAY"},
};

const char* const VALUE_OPTIONS[] = {"--script",   "--dir",     "--windir",    "--drives",
                                     "--exec-log", "--display", "--autostart", "--socket"};

bool TakesValue(const std::string& name) {
    for (const char* option : VALUE_OPTIONS) {
        if (name == option) {
            return true;
        }
    }
    return false;
}

// "--name value" and "--name=value" both work.
struct Argument {
    std::string name;
    std::optional<std::string> value;
};

std::optional<Argument> NextArgument(const std::vector<std::string>& arguments, size_t& at,
                                     std::string& error) {
    const std::string& word = arguments[at++];
    Argument argument{word, std::nullopt};
    if (size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
        argument = {word.substr(0, equals), word.substr(equals + 1)};
    }
    if (!TakesValue(argument.name)) {
        if (argument.value) {
            error = argument.name + " takes no value";
            return std::nullopt;
        }
        return argument;
    }
    if (!argument.value) {
        if (at == arguments.size()) {
            error = argument.name + " needs a value";
            return std::nullopt;
        }
        argument.value = arguments[at++];
    }
    if (argument.value->empty() && argument.name != "--drives") {
        error = argument.name + " needs a value";
        return std::nullopt;
    }
    return argument;
}

bool Apply(const Argument& argument, Options& options, std::string& error) {
    if (argument.name == "--script") {
        options.script = argument.value;
    } else if (argument.name == "--socket") {
        options.socket = argument.value;
    } else if (argument.name == "--dir") {
        options.directory = argument.value;
    } else if (argument.name == "--display") {
        if (*argument.value != "headless" && *argument.value != "x11") {
            error = "--display must be headless or x11, not " + *argument.value;
            return false;
        }
        options.display = *argument.value;
    } else if (argument.name == "--autostart") {
        if (*argument.value != "on" && *argument.value != "off") {
            error = "--autostart must be on or off, not " + *argument.value;
            return false;
        }
        options.autostart = *argument.value == "on";
    } else if (argument.name == "--no-file-list") {
        options.fileList = false;
    } else if (argument.name == "--bar-only") {
        options.fileList = false;
        options.barOnly = true;
    } else if (argument.name == "--help" || argument.name == "-h") {
        options.help = true;
    } else if (argument.name.rfind("-", 0) != 0) {
        error = "unexpected argument " + argument.name;
        return false;
    } else if (!TakesValue(argument.name)) {
        error = "unknown option " + argument.name;
        return false;
    }
    return true;
}

} // namespace

const char USAGE[] = "usage: tolvex-host [--script FILE|-] [--no-file-list] [--bar-only]\n"
                     "                   [--dir DOSDIR] [--windir DIR] [--drives MAP] [--exec-log FILE]\n"
                     "                   [--display headless|x11] [--socket PATH]\n"
                     "       tolvex-host --autostart on|off\n";

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    size_t at = 0;
    while (at < arguments.size()) {
        std::optional<Argument> argument = NextArgument(arguments, at, error);
        if (!argument || !Apply(*argument, options, error)) {
            return std::nullopt;
        }
        ++options.count;
    }
    if (options.autostart && options.count > 1 && !options.help) {
        error = "--autostart takes no other option";
        return std::nullopt;
    }
    return options;
}

void ExportPlatformSettings(const std::vector<std::string>& arguments) {
    std::string ignored;
    size_t at = 0;
    while (at < arguments.size()) {
        std::optional<Argument> argument = NextArgument(arguments, at, ignored);
        if (!argument) {
            return;
        }
        for (const SettingOption& setting : SETTING_OPTIONS) {
            if (argument->name == setting.name) {
                setenv(setting.variable, argument->value->c_str(), 1);
            }
        }
    }
}

} // namespace host
