#include "platform/apps/exec_field_codes.h"

#include <glib.h>

namespace tolvex::apps {
namespace {

// One argument of Exec with its field codes expanded; false for a code the format does
// not know. A code that stands for files is taken out here: a click starts the program
// without them, and files dropped on the button are added at the end.
bool ExpandArgument(const std::string& argument, const EntryFacts& facts,
                    std::vector<std::string>& words, std::string* refusal) {
    if (argument == "%i") {
        if (!facts.icon.empty()) {
            words.push_back("--icon");
            words.push_back(facts.icon);
        }
        return true;
    }
    std::string expanded;
    bool onlyCodes = !argument.empty();
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%') {
            expanded += argument[i];
            onlyCodes = false;
            continue;
        }
        char code = i + 1 < argument.size() ? argument[++i] : '\0';
        switch (code) {
        case '%':
            expanded += '%';
            onlyCodes = false;
            break;
        case 'c': expanded += facts.name; break;
        case 'k': expanded += facts.location; break;
        case 'i': expanded += facts.icon; break;
        case 'f':
        case 'F':
        case 'u':
        case 'U': // files: none for a click
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm': break; // given up codes
        default:
            *refusal = std::string("its Exec holds %") + (code ? std::string(1, code) : "") +
                       ", which is no field code";
            return false;
        }
    }
    if (!(onlyCodes && expanded.empty()))
        words.push_back(expanded);
    return true;
}

} // namespace

std::optional<std::vector<std::string>> ExecWords(const std::string& exec, const EntryFacts& facts,
                                                  std::string* refusal) {
    int count = 0;
    char** arguments = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &count, &arguments, &error)) {
        *refusal = std::string("its Exec line cannot be read: ") + error->message;
        g_error_free(error);
        return std::nullopt;
    }
    std::vector<std::string> words;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
        ok = ExpandArgument(arguments[i], facts, words, refusal);
    g_strfreev(arguments);
    if (!ok)
        return std::nullopt;
    if (words.empty() || words[0].empty()) {
        *refusal = "its Exec line names no program";
        return std::nullopt;
    }
    return words;
}

} // namespace tolvex::apps
