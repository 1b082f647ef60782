// Request lines and reply lines of the control protocol.
#include "platform/control/control.h"
#include "platform/joined.h"

#include <algorithm>
#include <cstdio>

namespace control {
namespace {

// Turns request lines into checked requests and replies into single lines of printable ASCII, and
// reads replies back. A request line passes a byte check, is cut into words, has its verb looked
// up in the verb table, and then each further word is held against the rule for its position. The
// first failure ends the work and leaves its reason in the caller's string; the helpers signal
// success by an empty one. Replies are escaped item by item before tabs join them, and are split
// at tabs before they are unescaped, so a tab inside an item cannot pass for a separator.
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Why a line cannot be a request by its bytes alone; empty when it can.
std::string ByteProblem(std::string_view line) {
    if (line.size() > kMaxRequestBytes)
        return "request longer than " + std::to_string(kMaxRequestBytes) + " bytes";
    for (char c : line) {
        // Where char is signed, bytes from 0x80 up are negative and would be reported as control
        // characters without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return "request holds a NUL byte";
        if (byte >= 0x80)
            return "request holds bytes that are not ASCII";
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return "request holds a control character";
    }
    return {};
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && Blank(line[at]))
            ++at;
        size_t end = at;
        while (end < line.size() && !Blank(line[end]))
            ++end;
        // False only after trailing blanks, where at has reached the end; a line of nothing but
        // blanks therefore gives no words.
        if (end > at)
            words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool Decimal(const std::string& word, long least, long most, long* value) {
    // Nine digits make at most 999999999, which fits a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count toward the nine.
    if (word.empty() || word.size() > 9)
        return false;
    long number = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    *value = number;
    // The value is stored even when it is out of range, so a caller must look at the result first.
    return number >= least && number <= most;
}

// Bytes outside printable ASCII as \xHH; in a reply the backslash too, so that it reads back.
std::string Escaped(const std::string& text, bool backslashToo) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || (backslashToo && c == '\\')) {
            // Room for four characters and the terminating NUL: a tab becomes \x09.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// A word of a request inside a reason: the reply escapes the reason once more, and a
// backslash must travel once, as \x5C.
std::string Quoted(const std::string& word) {
    return "\"" + Escaped(word, false) + "\"";
}

// Reads the word as this argument of the verb into the numbers; why it cannot be that
// argument, empty when it can.
std::string ReadArgument(const char* verb, const ArgumentRule& rule, const std::string& word,
                         std::vector<long>* numbers) {
    // A rule is numeric only when its upper bound is above zero; 0 and 0 turn this check off.
    if (rule.most > 0) {
        long number = 0;
        if (!Decimal(word, rule.least, rule.most, &number))
            return std::string(rule.name) + " must be a number from " + std::to_string(rule.least) +
                   " to " + std::to_string(rule.most) + ", not " + Quoted(word);
        numbers->push_back(number);
    }
    // A choice adds nothing to the numbers; the handler finds the word itself in the request's
    // arguments.
    if (!rule.choices.empty() &&
        std::find(rule.choices.begin(), rule.choices.end(), word) == rule.choices.end())
        return std::string(verb) + " takes " + tolvex::JoinedAsChoices(rule.choices) + ", not " +
               Quoted(word);
    if (rule.read && !rule.read(word, numbers))
        return std::string(rule.name) + " must be " + rule.what + ", not " + Quoted(word);
    return {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // An escape is four characters long, so index i + 3 must exist: for \x5C alone, 3 is below
        // the size 4 and it is read, while \x5 is refused.
        if (i + 3 >= text.size())
            return std::nullopt;
        int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
        if (text[i + 1] != 'x' || high < 0 || low < 0)
            return std::nullopt;
        // For \x5C this is 5 * 16 + 12 = 92, the backslash.
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return out;
}

} // namespace

// Success is told by the returned value, not by the reason: for a verb without arguments the loop
// never runs and the reason keeps whatever the caller had in it.
std::optional<Request> RequestFromWords(const std::vector<std::string>& words,
                                        std::string* reason) {
    if (words.empty()) {
        *reason = "empty request";
        return std::nullopt;
    }
    const VerbEntry* verb = FindVerb(words[0]);
    if (!verb) {
        *reason = "unknown verb " + Quoted(words[0]);
        return std::nullopt;
    }
    if (words.size() - 1 != verb->arguments.size()) {
        *reason = "usage: " + Usage(*verb);
        return std::nullopt;
    }
    // The numbers start empty and are filled in argument order: "press 3 12" ends with the
    // arguments "3" and "12" and the numbers 3 and 12.
    Request request{words[0], {words.begin() + 1, words.end()}, {}};
    for (size_t i = 0; i < verb->arguments.size(); ++i) {
        *reason =
            ReadArgument(verb->name, verb->arguments[i], request.arguments[i], &request.numbers);
        if (!reason->empty())
            return std::nullopt;
    }
    return request;
}

std::optional<Request> ParseRequest(std::string_view line, std::string* reason) {
    // The CR of a CRLF line end must go before the byte check, which would refuse it as a control
    // character.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    *reason = ByteProblem(line);
    if (!reason->empty())
        return std::nullopt;
    return RequestFromWords(Words(line), reason);
}

// Arguments are joined without quoting, so one that holds a blank would be read back as two words.
std::string RequestLine(const Request& request) {
    std::string line = request.verb;
    for (const std::string& argument : request.arguments)
        line += " " + argument;
    return line;
}

std::string OkReply(const std::vector<std::string>& items) {
    std::string reply = "ok";
    // No items give "ok", while one empty item gives "ok " with the blank; ParseReply keeps the
    // two apart.
    for (size_t i = 0; i < items.size(); ++i)
        reply += (i == 0 ? " " : "\t") + Escaped(items[i], true);
    return reply;
}

std::string ErrorReply(const std::string& reason) {
    return "error " + Escaped(reason, true);
}

std::optional<Reply> ParseReply(std::string_view line) {
    Reply reply;
    std::string_view rest;
    if (line == "ok") {
        reply.ok = true;
        return reply;
    }
    if (line.substr(0, 3) == "ok ") {
        reply.ok = true;
        rest = line.substr(3);
    } else if (line.substr(0, 6) == "error ") {
        rest = line.substr(6);
    } else {
        return std::nullopt;
    }
    size_t at = 0;
    for (;;) {
        // Only an ok reply is a list; the text after "error " stays one item.
        size_t tab = reply.ok ? rest.find('\t', at) : std::string_view::npos;
        // Without a further tab the length is far too large and substr cuts it to what is left.
        // After a trailing tab this reads an empty last item.
        std::optional<std::string> item = Unescaped(rest.substr(at, tab - at));
        if (!item)
            return std::nullopt;
        reply.items.push_back(*item);
        if (tab == std::string_view::npos)
            return reply;
        at = tab + 1;
    }
}

} // namespace control
