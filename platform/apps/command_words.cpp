/*
 * Builds command line text from separate words, checking each byte on the way. Quoted is both the
 * check and the quoting: CommandWord uses its result for empty words and words with blanks, and
 * otherwise just its verdict. CommandWithFiles starts from the button's program text, which is
 * already in command line form, and quotes every path.
 */
#include "platform/apps/command_words.h"

namespace tolvex::apps {
namespace {

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 names, pass; as negative chars
// they would fail the comparison with 0x20.
bool Carried(unsigned char c) {
    return c != '"' && (c >= 0x20 || c == '\t') && c != 0x7F;
}

std::optional<std::string> Quoted(const std::string& word) {
    for (unsigned char c : word)
        if (!Carried(c))
            return std::nullopt;
    return "\"" + word + "\"";
}

// For a message: what cannot be printed is shown as '?'.
std::string Printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

} // namespace

std::optional<std::string> CommandWord(const std::string& word) {
    // The words -x, a b and an empty one become -x, "a b" and "".
    if (word.empty() || word.find_first_of(" \t") != std::string::npos)
        return Quoted(word);
    if (!Quoted(word))
        return std::nullopt;
    return word;
}

std::optional<std::string> CommandWords(const std::vector<std::string>& words,
                                        std::string* refused) {
    std::string line;
    for (const std::string& word : words) {
        std::optional<std::string> written = CommandWord(word);
        if (!written) {
            *refused = word;
            return std::nullopt;
        }
        line += (line.empty() ? "" : " ") + *written;
    }
    return line;
}

std::optional<std::string> CommandWithFiles(const ButtonSettings& button,
                                            const std::vector<std::string>& paths,
                                            std::string* why) {
    // Program and arguments go in unquoted, since new quotes would join their words into one.
    // Without paths the line keeps its trailing blank.
    std::string line = button.program + " ";
    if (ModeOf(button) == FIXED_ARGS && !button.arguments.empty())
        line += button.arguments + " ";
    for (size_t i = 0; i < paths.size(); ++i) {
        std::optional<std::string> path = Quoted(paths[i]);
        if (!path) {
            *why = "the file name " + Printable(paths[i]) +
                   " holds a double quote or a control character, which a command line "
                   "cannot carry";
            return std::nullopt;
        }
        line += (i ? " " : "") + *path;
    }
    return line;
}

} // namespace tolvex::apps
