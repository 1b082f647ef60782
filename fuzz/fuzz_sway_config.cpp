// sway's configuration as the user wrote it, and the files it includes, from a fixture
// folder of its own (never the user's). Every binding found is in normal form and no more
// are found than lines read; no file outside the fixture is read, however the include
// paths expand; the lines `tolvex-ctl bindings sway` prints, pasted at the end, are found
// as exactly their bindings; and an include path expands as the shell's rule says: ~ at
// its start, then $NAME and ${NAME}.
#include "fuzz/support.h"
#include "platform/compositor/desktop_bindings.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_config.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace tolvex::compositor;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

struct Fixture {
    std::string root, main;
    std::map<std::string, std::string> environment;
};

// A home with a configuration split into parts (one includes itself, one its folder's
// parent), and a system folder that a variable names.
const Fixture& TheFixture() {
    static const Fixture fixture = [] {
        Fixture made;
        made.root = fuzz::WindowsDirectory() + "/sway";
        const std::string sway = made.root + "/home/.config/sway";
        const std::vector<std::pair<std::string, std::string>> files = {
            {sway + "/config.d/10-keys", "bindsym Ctrl+Mod1+q exec a\ninclude ../more/*\n"},
            {sway + "/config.d/20-self", "set $mod Mod4\nbindcode $mod+24 exec b\n"
                                         "include 20-self\ninclude ./*\n"},
            {sway + "/more/extra", "mode \"resize\" {\n    bindsym Left resize shrink width 10px\n"
                                   "    bindsym --release {\n        Shift+F9 exec c\n    }\n}\n"},
            {sway + "/more/up", "include ../config.d/*\ninclude ../../sway/more/*\n"},
            {made.root + "/etc/sway/config", "bindsym $mod+Return exec foot\n"
                                             "include /etc/sway/config.d/*\n"},
        };
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << text;
        }
        made.main = sway + "/config";
        made.environment = {{"HOME", made.root + "/home"},
                            {"XDG_CONFIG_HOME", made.root + "/home/.config"},
                            {"ETC", made.root + "/etc"},
                            {"A", "a"},
                            {"A_1", "b"}};
        return made;
    }();
    return fixture;
}

// The path with "." and ".." taken out by their names, as no link lies in the fixture.
std::string Lexical(const std::string& path) {
    std::vector<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '/');) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string joined;
    for (const std::string& part : parts) {
        joined += "/" + part;
    }
    return joined.empty() ? "/" : joined;
}

// Whether a glob component may match "..": one with an escape, or a leading period and
// then a pattern (glob matches a leading period only by itself).
bool MayMatchParent(const std::string& pattern) {
    std::istringstream in(pattern);
    for (std::string part; std::getline(in, part, '/');) {
        if (part.find('\\') != std::string::npos ||
            (part[0] == '.' && part.find_first_of("*?[") != std::string::npos)) {
            return true;
        }
    }
    return false;
}

bool InFixture(const std::string& path) {
    const std::string& root = TheFixture().root;
    return path.compare(0, root.size() + 1, root + "/") == 0;
}

struct Walk {
    size_t linesRead = 0;
};

ConfigReader FixtureReader(Walk& walk) {
    ConfigReader reader;
    reader.environment = TheFixture().environment;
    reader.glob = [](const std::string& text) {
        // A pattern that leaves the fixture matches nothing here: no folder outside is listed.
        const std::string pattern = text.c_str(); // as glob reads it
        if (MayMatchParent(pattern) || !InFixture(Lexical(pattern))) {
            return std::vector<std::string>();
        }
        std::vector<std::string> paths = MatchingPaths(pattern);
        for (const std::string& path : paths) {
            char real[PATH_MAX];
            Check(realpath(path.c_str(), real) && InFixture(real));
        }
        return paths;
    };
    reader.read = [&walk](const std::string& path) -> std::optional<std::string> {
        Check(InFixture(Lexical(path)));
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        std::ostringstream read;
        read << file.rdbuf();
        const std::string text = read.str();
        walk.linesRead += size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        return text;
    };
    return reader;
}

void CheckNormalForm(const UserBinding& binding) {
    Check(!binding.key.empty() && binding.key.find('+') == std::string::npos);
    Check(std::is_sorted(binding.modifiers.begin(), binding.modifiers.end()));
    Check(std::adjacent_find(binding.modifiers.begin(), binding.modifiers.end()) ==
          binding.modifiers.end());
    for (const std::string& modifier : binding.modifiers) {
        Check(NormalModifier(modifier) == modifier);
    }
}

// What a line of ours binds: for each combination that fires a hotkey, the keysym name
// with the modifiers held in normal form.
std::vector<UserBinding> BindingsOfOurLines(const std::vector<EnabledHotkey>& hotkeys) {
    std::vector<UserBinding> bindings;
    for (const FiringCombination& fired : FiringCombinations(hotkeys)) {
        for (const std::string& name : KeysymNames(fired.held.key)) {
            UserBinding binding;
            binding.key = name;
            for (auto [bit, word] : {std::pair{kCtrl, "ctrl"}, {kAlt, "mod1"}, {kShift, "shift"}}) {
                if (fired.held.modifiers & bit) {
                    binding.modifiers.push_back(word);
                }
            }
            bindings.push_back(binding);
        }
    }
    return bindings;
}

void CheckConfig(const std::string& text, const std::vector<EnabledHotkey>& hotkeys) {
    // Every block the text opens (a line at most) is closed before the pasted lines.
    std::string main = text + "\n";
    for (size_t i = 0, lines = size_t(std::count(text.begin(), text.end(), '\n')); i <= lines;
         ++i) {
        main += "}\n";
    }
    const std::vector<std::string> ours = *DesktopBindingLines("sway", hotkeys);
    for (const std::string& line : ours) {
        main += line + "\n";
    }
    Walk walk;
    walk.linesRead = size_t(std::count(main.begin(), main.end(), '\n')) + 1;
    const std::vector<UserBinding> found =
        UserBindings(main, TheFixture().main, FixtureReader(walk));
    Check(found.size() <= walk.linesRead);
    for (const UserBinding& binding : found) {
        CheckNormalForm(binding);
    }
    const std::vector<UserBinding> expected = BindingsOfOurLines(hotkeys);
    Check(found.size() >= expected.size() &&
          std::equal(expected.begin(), expected.end(),
                     found.end() - std::ptrdiff_t(expected.size())));
}

// The rule, written once more in another form.
std::string ExpectedExpansion(const std::string& word,
                              const std::map<std::string, std::string>& env) {
    static const std::regex kName(R"(\$\{([^}]*)\}|\$([A-Za-z0-9_]+))");
    auto value = [&](const std::string& name) {
        auto found = env.find(name);
        return found == env.end() ? std::string() : found->second;
    };
    std::string rest = word, out;
    if (rest == "~" || rest.rfind("~/", 0) == 0) {
        out = value("HOME");
        rest.erase(0, 1);
    }
    size_t copied = 0;
    for (auto match = std::sregex_iterator(rest.begin(), rest.end(), kName);
         match != std::sregex_iterator(); ++match) {
        out += rest.substr(copied, size_t(match->position()) - copied);
        out += value((*match)[1].matched ? (*match)[1].str() : (*match)[2].str());
        copied = size_t(match->position() + match->length());
    }
    return out + rest.substr(copied);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::vector<EnabledHotkey> hotkeys;
    const int count = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        hotkeys.push_back({1,
                           i + 1,
                           {data.ConsumeIntegralInRange<uint16_t>(1, 255),
                            data.ConsumeIntegralInRange<uint16_t>(0, 7)}});
    }
    const std::string text = data.ConsumeRemainingBytesAsString();
    CheckConfig(text, hotkeys);
    size_t checked = 0;
    for (const std::string& word : Words(text)) {
        if (word.size() <= 64 && checked++ < 16) {
            Check(ExpandIncludePath(word, TheFixture().environment) ==
                  ExpectedExpansion(word, TheFixture().environment));
        }
    }
    return 0;
}
