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

// The files matching a glob pattern, sorted, as the system's glob(3) finds them, each by
// its real path and once.
std::vector<std::string> MatchingPaths(const std::string& pattern);

struct ConfigReader {
    std::map<std::string, std::string> environment; // the compositor's, for include paths
    // The text of a file; nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> read;
    // The files an include pattern (made absolute) names.
    std::function<std::vector<std::string>(const std::string& pattern)> glob = MatchingPaths;
};

// The bindings of the configuration whose main file is at mainPath with the text given.
std::vector<UserBinding> UserBindings(const std::string& mainText, const std::string& mainPath,
                                      const ConfigReader& reader);

// What the shell would make of an include path: ~ and ~/ at its start, $NAME and ${NAME}
// from the environment given (nothing for a name it lacks). No command is ever run.
std::string ExpandIncludePath(const std::string& word,
                              const std::map<std::string, std::string>& environment);

// A modifier's name in normal form: "Control" is "ctrl", "Alt" "mod1", "Super" "mod4".
std::string NormalModifier(const std::string& name);

} // namespace tolvex::compositor
