/*
 * Collects the key bindings of a sway configuration, following its includes. UserBindings starts a
 * ConfigWalk at the main text; File feeds each line to Line, which sets variables, records
 * bindings, tracks open blocks and returns to File through Include. Variables and the paths
 * already read are shared by the whole walk, so what one file sets holds for the lines read after
 * it, while open blocks belong to a single file. The walk reaches included files only through the
 * caller's ConfigReader.
 */
#include "platform/compositor/sway_config.h"
#include "platform/ascii.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/kernel/path_names.h"

#include <algorithm>
#include <cstdlib>
#include <glob.h>
#include <memory>
#include <set>
#include <sstream>

namespace tolvex::compositor {
namespace {

// sway refuses deeper nesting too; a file that includes itself stops here.
constexpr int kMaxIncludeDepth = 16;
// Far above any line a person writes.
constexpr size_t kMaxLineBytes = 1 << 16;

std::string Unquoted(std::string word) {
    // The length test keeps a lone quote, which is both its first and last character, from being
    // stripped.
    if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
        word.back() == word.front())
        word = word.substr(1, word.size() - 2);
    return word;
}

// Sway replaces its own $variables in every line but a set's name, the longest name first.
// Nothing when the line would grow past any configuration line's length: variables that
// double in each line would otherwise take all memory in a few dozen lines.
std::optional<std::string> Substitute(const std::string& text,
                                      const std::map<std::string, std::string>& variables) {
    std::vector<std::pair<std::string, std::string>> byLength(variables.begin(), variables.end());
    // With $mod as Mod4 and $mod2 as Mod1, "$mod2+q" becomes "Mod1+q"; taking $mod first would
    // give "Mod42+q".
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string line = text;
    for (const auto& [name, value] : byLength) {
        size_t at = line.find(name);
        if (at == std::string::npos)
            continue;
        std::string replaced;
        size_t from = 0;
        // The search continues in the old line, so a value that holds its own name is not expanded
        // without end. Names still to come in byLength are replaced in the new text.
        for (; at != std::string::npos; at = line.find(name, from)) {
            replaced.append(line, from, at - from).append(value);
            from = at + name.size();
            if (replaced.size() > kMaxLineBytes)
                return std::nullopt;
        }
        replaced.append(line, from);
        if (replaced.size() > kMaxLineBytes)
            return std::nullopt;
        line = std::move(replaced);
    }
    return line;
}

std::string AbsolutePattern(const std::string& pattern, const std::string& folder) {
    return pattern.empty() || pattern[0] == '/' ? pattern : folder + "/" + pattern;
}

std::optional<UserBinding> BindingOfCombo(bool byCode, const std::string& combo) {
    if (combo.empty())
        return std::nullopt;
    UserBinding binding;
    binding.byCode = byCode;
    std::istringstream in(combo);
    std::vector<std::string> parts;
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    if (parts.empty() || parts.back().empty())
        return std::nullopt;
    binding.key = parts.back();
    parts.pop_back();
    for (const std::string& part : parts)
        binding.modifiers.push_back(NormalModifier(part));
    // Sorted first because unique removes only neighbours. "Shift+Mod4+x" and "Super+Shift+x" both
    // end with the modifiers mod4 and shift.
    std::sort(binding.modifiers.begin(), binding.modifiers.end());
    binding.modifiers.erase(std::unique(binding.modifiers.begin(), binding.modifiers.end()),
                            binding.modifiers.end());
    return binding;
}

// The first word from that is no --flag: the combination of a binding line.
std::string ComboWord(const std::vector<std::string>& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i)
        if (words[i].rfind("--", 0) != 0)
            return words[i];
    return "";
}

class ConfigWalk {
  public:
    explicit ConfigWalk(const ConfigReader& reader) : reader_(reader) {}

    void File(const std::string& text, const std::string& path, int depth) {
        // Depth is tested first, so a file refused for its depth is not marked as read and a
        // shallower include can still bring it in.
        if (depth > kMaxIncludeDepth || !seen_.insert(path).second)
            return;
        std::vector<std::string> blocks; // the kind of each open block, innermost last
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            Line(line, path, depth, blocks);
    }

    std::vector<UserBinding> bindings;

  private:
    void Line(const std::string& raw, const std::string& path, int depth,
              std::vector<std::string>& blocks) {
        std::vector<std::string> words = Words(raw);
        if (words.empty() || words[0][0] == '#')
            return;
        if (words[0] == "}") {
            if (!blocks.empty())
                blocks.pop_back();
            return;
        }
        // A value is expanded when it is set: after "set $a x" and "set $b $a-y", a later "set $a
        // z" leaves $b at "x-y". A value that grows too long leaves the variable as it was.
        if (words[0] == "set" && words.size() >= 3 && words[1][0] == '$') {
            std::string value;
            for (size_t i = 2; i < words.size(); ++i)
                value += (i > 2 ? " " : "") + words[i];
            if (std::optional<std::string> substituted = Substitute(value, variables_))
                variables_[words[1]] = std::move(*substituted);
            return;
        }
        // Expanded before the line is split again, since a variable may hold several words.
        std::optional<std::string> line = Substitute(raw, variables_);
        if (!line) { // passed over, its block kept
            // The words are still those of the raw line. Its "{" must be counted, or the matching
            // "}" would close an outer block.
            if (words.back() == "{")
                blocks.push_back("other");
            return;
        }
        words = Words(*line);
        if (words.empty())
            return;
        const bool opens = words.back() == "{";
        // Lines in a bindsym block carry no keyword, so their combination is sought from word 0,
        // elsewhere from word 1. Other blocks, such as a mode, do not stop the tests below, so
        // bindings in them are recorded too.
        if (!blocks.empty() && (blocks.back() == "bindsym" || blocks.back() == "bindcode")) {
            Add(blocks.back() == "bindcode", ComboWord(words, 0));
        } else if ((words[0] == "bindsym" || words[0] == "bindcode") && !opens) {
            Add(words[0] == "bindcode", ComboWord(words, 1));
        } else if (words[0] == "include" && words.size() >= 2 && !opens) {
            Include(Unquoted(words[1]), path, depth);
        }
        // Pushed last, so that the opening line itself is judged by the block around it.
        if (opens)
            blocks.push_back(words[0] == "bindsym" || words[0] == "bindcode" ? words[0] : "other");
    }

    void Add(bool byCode, const std::string& combo) {
        if (std::optional<UserBinding> binding = BindingOfCombo(byCode, combo))
            bindings.push_back(*binding);
    }

    void Include(const std::string& pattern, const std::string& path, int depth) {
        // Expanded before the folder is put in front, because "$HOME/x" may become absolute only
        // then. Line has already replaced sway's own variables, so the names left are looked up in
        // the environment.
        for (const std::string& included : reader_.glob(
                 AbsolutePattern(ExpandIncludePath(pattern, reader_.environment), FolderOf(path))))
            if (!seen_.count(included))
                if (std::optional<std::string> text = reader_.read(included))
                    File(*text, included, depth + 1);
    }

    // Held by reference, so the reader must outlive the walk.
    const ConfigReader& reader_;
    std::map<std::string, std::string> variables_;
    std::set<std::string> seen_;
};

} // namespace

std::string ExpandIncludePath(const std::string& word,
                              const std::map<std::string, std::string>& env) {
    auto value = [&](const std::string& name) {
        auto found = env.find(name);
        return found == env.end() ? std::string() : found->second;
    };
    std::string out;
    size_t at = 0;
    // Only "~" alone or before a slash means HOME; "~name" stays as written.
    if (word == "~" || word.rfind("~/", 0) == 0) {
        out = value("HOME");
        at = 1;
    }
    while (at < word.size()) {
        if (word[at] != '$') {
            out += word[at++];
            continue;
        }
        // For "${HOME}/x" start is 1 and end 6, so the name is the 4 characters from 2, and the
        // scan resumes at 7.
        size_t start = at + 1, end = start;
        bool braced = start < word.size() && word[start] == '{';
        if (braced)
            end = word.find('}', start);
        else
            while (end < word.size() &&
                   (IsAsciiAlnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
                ++end;
        // A "$" with no name after it, or with an unclosed brace, is copied as a plain character.
        if (end == std::string::npos || end == start) {
            out += word[at++];
            continue;
        }
        out +=
            value(word.substr(braced ? start + 1 : start, braced ? end - start - 1 : end - start));
        at = braced ? end + 1 : end;
    }
    return out;
}

// Each file by its real path, once: "./*" or "../here/*" name files already included under
// other names, and a file read again under each new name would be read without end.
std::vector<std::string> MatchingPaths(const std::string& pattern) {
    glob_t found{};
    std::vector<std::string> paths;
    std::set<std::string> seen;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            // realpath allocates its result, hence the deleter; it gives null for a dangling link,
            // which is left out.
            std::unique_ptr<char, decltype(&std::free)> real(realpath(found.gl_pathv[i], nullptr),
                                                             &std::free);
            if (real && seen.insert(real.get()).second)
                paths.push_back(real.get());
        }
    }
    globfree(&found);
    return paths;
}

std::string NormalModifier(const std::string& name) {
    // "Super" and "logo" both give mod4; a word not listed here only loses its capitals.
    std::string lower = LowerCopy(name);
    if (lower == "control")
        return "ctrl";
    if (lower == "alt")
        return "mod1";
    if (lower == "super" || lower == "logo")
        return "mod4";
    return lower;
}

std::vector<UserBinding> UserBindings(const std::string& mainText, const std::string& mainPath,
                                      const ConfigReader& reader) {
    // Bindings come back in reading order: those of an included file stand where its include line
    // does, and a combination bound twice appears twice.
    ConfigWalk walk(reader);
    walk.File(mainText, mainPath, 0);
    return walk.bindings;
}

} // namespace tolvex::compositor
