// The automation script's words: any line splits or is refused without harm; the words of
// a line that splits, written back in the script's own quoted form, split into the same
// words; key names resolve to codes as the script language defines them.
#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using tolvex::ScriptWord;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

void CheckWords(const std::vector<ScriptWord>& words) {
    for (const ScriptWord& word : words) {
        if (word.quoted) {
            continue;
        }
        Check(!word.text.empty());
        for (char c : word.text) {
            Check(!Blank(c) && c != '#' && c != '"');
        }
    }
}

void CheckRoundTrip(const std::vector<ScriptWord>& words) {
    std::string line;
    for (const ScriptWord& word : words) {
        line += tolvex::QuoteScriptText(word.text) + " ";
    }
    line += "# written back";
    std::vector<ScriptWord> again;
    std::string error;
    Check(tolvex::SplitScriptLine(line, &again, &error));
    Check(again.size() == words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        Check(again[i].quoted && again[i].text == words[i].text);
    }
}

// Key names: ctrl shift alt enter esc tab space capslock numlock, a..z, f1..f16, or a
// decimal code of up to three digits from 1 to 255; letter case does not matter.
WORD ReferenceKeyCode(const std::string& word) {
    static const std::pair<const char*, WORD> NAMED[] = {
        {"ctrl", 17}, {"shift", 16}, {"alt", 18},      {"enter", 13},    {"esc", 27},
        {"tab", 9},   {"space", 32}, {"capslock", 20}, {"numlock", 144},
    };
    std::string name;
    for (char c : word) {
        name += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [text, code] : NAMED) {
        if (name == text) {
            return code;
        }
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return WORD(name[0] - 'a' + 'A');
    }
    auto digits = [](const std::string& s) {
        if (s.empty()) {
            return false;
        }
        for (char c : s) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    };
    if (name.size() <= 3 && digits(name)) {
        int code = std::atoi(name.c_str());
        return code >= 1 && code <= 255 ? WORD(code) : 0;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] != '0' &&
        digits(name.substr(1))) {
        int n = std::atoi(name.c_str() + 1);
        return n <= 16 ? WORD(0x70 + n - 1) : 0;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptWord> words;
    std::string error;
    if (tolvex::SplitScriptLine(line, &words, &error)) {
        CheckWords(words);
        CheckRoundTrip(words);
        for (const ScriptWord& word : words) {
            Check(tolvex::ScriptKeyCode(word.text) == ReferenceKeyCode(word.text));
        }
    } else {
        Check(!error.empty());
    }
    return 0;
}
