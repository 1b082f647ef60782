// Words of a script line, and the quoted form of a text.
#include "platform/headless/script.h"

#include <cctype>

namespace tolvex {
namespace {

// A carriage return is no blank: left at the end of a line it would join the last bare word, or be
// refused right after a closing quote.
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Takes the character after the backslash. These cases mirror those of QuoteScriptText, and both
// must change together for a quoted text to read back the same.
bool Escape(char c, char* out) {
    switch (c) {
    case '"': *out = '"'; return true;
    case '\\': *out = '\\'; return true;
    case 'n': *out = '\n'; return true;
    case 'r': *out = '\r'; return true;
    case 't': *out = '\t'; return true;
    default: return false;
    }
}

// Reads a quoted text starting at line[*at] == '"'; leaves *at after the closing quote.
bool QuotedText(const std::string& line, size_t* at, std::string* text, std::string* error) {
    for (size_t i = *at + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c != '\\') {
            *text += c;
            continue;
        }
        char escaped = 0;
        // A backslash that ends the line has nothing to escape and gets the same error as an
        // unknown escape.
        if (i + 1 >= line.size() || !Escape(line[i + 1], &escaped)) {
            *error = "unknown escape in a quoted text (\\\" \\\\ \\n \\r \\t are known)";
            return false;
        }
        *text += escaped;
        // Steps over the second character of the escape, so the quote in \" is not taken for the
        // closing one.
        ++i;
    }
    *error = "quoted text without its closing quote";
    return false;
}

} // namespace

// An empty line or one holding only a comment gives true and no words. After an error, words still
// holds those read before the bad one.
bool SplitScriptLine(const std::string& line, std::vector<ScriptWord>* words, std::string* error) {
    words->clear();
    size_t at = 0;
    while (at < line.size()) {
        if (Blank(line[at])) {
            ++at;
            continue;
        }
        if (line[at] == '#')
            break;
        ScriptWord word;
        if (line[at] == '"') {
            word.quoted = true;
            if (!QuotedText(line, &at, &word.text, error))
                return false;
            // A comment may follow the closing quote directly: "a"#b gives the word a, while "a"b
            // is refused.
            if (at < line.size() && !Blank(line[at]) && line[at] != '#') {
                *error = "a quoted text must be followed by a blank";
                return false;
            }
        } else {
            // At least one character is taken here, since blanks, # and an opening quote were
            // handled above, so the outer loop always advances. From a#b comes the word a, and the
            // rest is a comment.
            while (at < line.size() && !Blank(line[at]) && line[at] != '#') {
                if (line[at] == '"') {
                    *error = "a quote inside a word";
                    return false;
                }
                word.text += line[at++];
            }
        }
        words->push_back(std::move(word));
    }
    return true;
}

std::string QuoteScriptText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

WORD ScriptKeyCode(const std::string& word) {
    struct Named {
        const char* name;
        WORD code;
    };
    static const Named kNames[] = {
        {"ctrl", VK_CONTROL}, {"shift", VK_SHIFT},      {"alt", VK_MENU},
        {"enter", VK_RETURN}, {"esc", VK_ESCAPE},       {"tab", VK_TAB},
        {"space", VK_SPACE},  {"capslock", VK_CAPITAL}, {"numlock", VK_NUMLOCK},
    };
    std::string name;
    for (char c : word)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Names are tried before letters, digits and function keys.
    for (const Named& named : kNames)
        if (name == named.name)
            return named.code;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<WORD>('A' + (name[0] - 'a'));
    // A number is the code itself, so "5" gives code 5 and the digit key 5 is written 53. Three
    // digits at most keep stoi within range; "300" passes here and gives 0 below.
    bool digits = !name.empty() && name.size() <= 3;
    for (char c : name)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) {
        int code = std::stoi(name);
        return code >= 1 && code <= 255 ? static_cast<WORD>(code) : 0;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        std::string number = name.substr(1);
        // A leading zero is refused, so f01 is unknown. The second digit is read only when there
        // is one: f12 gives VK_F1 + 11, f17 gives 0.
        bool ok = std::isdigit(static_cast<unsigned char>(number[0])) && number[0] != '0' &&
                  (number.size() == 1 || std::isdigit(static_cast<unsigned char>(number[1])));
        int n = ok ? std::stoi(number) : 0;
        return n >= 1 && n <= 16 ? static_cast<WORD>(VK_F1 + n - 1) : 0;
    }
    return 0;
}

} // namespace tolvex
