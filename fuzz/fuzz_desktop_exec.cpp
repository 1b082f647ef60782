// The Exec key of a desktop entry, as any package or user may write it, and the command
// line that a button programmed from it holds. Any value gives words or a reason; a value
// without field codes gives the shell's words unchanged; arguments made of text and
// field codes give each code's text (the files' codes nothing, %i its two words) in place;
// and the words written for WinExec split back into exactly those words, or are refused
// for a character no command line can carry.
#include "fuzz/support.h"
#include "platform/apps/command_words.h"
#include "platform/apps/exec_field_codes.h"
#include "platform/kernel/winexec.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using tolvex::apps::EntryFacts;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::vector<std::string> ShellWords(const std::string& exec) {
    int count = 0;
    char** words = nullptr;
    std::vector<std::string> list;
    if (g_shell_parse_argv(exec.c_str(), &count, &words, nullptr)) {
        list.assign(words, words + count);
        g_strfreev(words);
    }
    return list;
}

std::string Quoted(const std::string& word) {
    gchar* quoted = g_shell_quote(word.c_str());
    std::string text = quoted;
    g_free(quoted);
    return text;
}

// The words back through a button's program and fixed arguments.
void CheckCommandLine(const std::vector<std::string>& words) {
    std::string refused;
    std::optional<std::string> program = tolvex::apps::CommandWord(words.front());
    std::optional<std::string> arguments = tolvex::apps::CommandWords(
        std::vector<std::string>(words.begin() + 1, words.end()), &refused);
    bool allCarried = true;
    for (const std::string& word : words) {
        allCarried &= fuzz::CommandLineCarries(word);
    }
    Check((program && arguments) == allCarried);
    if (!program || !arguments) {
        return;
    }
    const std::string line = *program + (arguments->empty() ? "" : " " + *arguments);
    Check(tolvex::SplitWords(line.c_str()) == words);
}

void CheckAnyExec(const std::string& exec, const EntryFacts& facts) {
    std::string refusal;
    std::optional<std::vector<std::string>> words = tolvex::apps::ExecWords(exec, facts, &refusal);
    if (!words) {
        Check(!refusal.empty());
        return;
    }
    Check(!words->empty() && !words->front().empty());
    if (exec.find('%') == std::string::npos) {
        Check(*words == ShellWords(exec));
    }
    CheckCommandLine(*words);
}

// One argument of text and codes, and what it stands for.
struct Argument {
    std::string written;
    std::vector<std::string> meant;
};

Argument MakeArgument(FuzzedDataProvider& data, const EntryFacts& facts) {
    if (data.ConsumeIntegralInRange(0, 7) == 0) {
        if (facts.icon.empty()) {
            return {"%i", {}};
        }
        return {"%i", {"--icon", facts.icon}};
    }
    static const char* const kFileCodes[] = {"%f", "%F", "%u", "%U", "%d",
                                             "%D", "%n", "%N", "%v", "%m"};
    Argument argument;
    std::string expanded;
    bool onlyCodes = true;
    const int pieces = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < pieces; ++i) {
        switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            std::string text = data.ConsumeRandomLengthString(10).c_str();
            text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
            argument.written += text;
            expanded += text;
            onlyCodes &= text.empty();
            break;
        }
        case 1:
            argument.written += "%%";
            expanded += '%';
            onlyCodes = false;
            break;
        case 2:
            argument.written += "%c";
            expanded += facts.name;
            break;
        case 3:
            argument.written += "%k";
            expanded += facts.location;
            break;
        case 4:
            argument.written += "%i";
            expanded += facts.icon;
            break;
        default: argument.written += kFileCodes[data.ConsumeIntegralInRange(0, 9)]; break;
        }
    }
    if (argument.written == "%i") { // the code alone is the other form
        argument.written += "%f";
    }
    if (argument.written.empty() || !onlyCodes || !expanded.empty()) {
        argument.meant.push_back(expanded);
    }
    return argument;
}

void CheckWrittenExec(FuzzedDataProvider& data, const EntryFacts& facts) {
    std::string exec;
    std::vector<std::string> meant;
    const int count = data.ConsumeIntegralInRange(1, 5);
    for (int i = 0; i < count; ++i) {
        Argument argument = MakeArgument(data, facts);
        exec += (i ? " " : "") + Quoted(argument.written);
        meant.insert(meant.end(), argument.meant.begin(), argument.meant.end());
    }
    std::string refusal;
    std::optional<std::vector<std::string>> words = tolvex::apps::ExecWords(exec, facts, &refusal);
    if (meant.empty() || meant.front().empty()) {
        Check(!words && !refusal.empty());
        return;
    }
    Check(words && *words == meant);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    EntryFacts facts;
    facts.name = data.ConsumeRandomLengthString(16).c_str();
    facts.icon = data.ConsumeRandomLengthString(16).c_str();
    facts.location = data.ConsumeRandomLengthString(16).c_str();
    CheckWrittenExec(data, facts);
    CheckAnyExec(data.ConsumeRemainingBytesAsString().c_str(), facts);
    return 0;
}
