// The user's own bindings, wherever sway's configuration has them: the main file and every
// file it includes (globs, ~, environment and $variables, relative to the including file),
// bindsym and bindcode lines and blocks in every mode.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::compositor {

struct UserBinding {
    bool byCode = false;
    std::string key;                    // the keysym name as written, or the keycode
    std::vector<std::string> modifiers; // in normal form, sorted: ctrl, mod1, mod4, shift...
    bool operator==(const UserBinding&) const = default;
};

struct ConfigReader {
    std::map<std::string, std::string> environment; // the compositor's, for include paths
    // The text of a file; nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> read;
};

// The bindings of the configuration whose main file is at mainPath with the text given.
std::vector<UserBinding> UserBindings(const std::string& mainText, const std::string& mainPath,
                                      const ConfigReader& reader);

// A modifier's name in normal form: "Control" is "ctrl", "Alt" "mod1", "Super" "mod4".
std::string NormalModifier(const std::string& name);

} // namespace tolvex::compositor
