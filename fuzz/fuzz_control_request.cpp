// Control socket lines, as a client may send them: the request parser against the rules
// of the protocol, and replies built from any bytes read back unchanged.
#include "platform/control/control.h"

#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool PlainAscii(const std::string& text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

void CheckRequest(const std::string& line) {
    std::string reason;
    std::optional<control::Request> request = control::ParseRequest(line, &reason);
    if (!request) {
        Check(!reason.empty());
        Check(PlainAscii(control::ErrorReply(reason)));
        return;
    }
    std::string bare =
        !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    Check(bare.size() <= control::kMaxRequestBytes);
    for (char c : bare)
        Check(c == '\t' || (c >= 0x20 && c < 0x7F));
    const control::VerbEntry* verb = control::FindVerb(request->verb);
    Check(verb && request->arguments.size() == verb->arguments.size());
    for (size_t i = 0, number = 0; i < verb->arguments.size(); ++i) {
        const control::ArgumentRule& rule = verb->arguments[i];
        if (rule.least == 0 && rule.most == 0)
            continue;
        Check(number < request->numbers.size());
        long value = request->numbers[number++];
        Check(value >= rule.least && value <= rule.most);
        Check(std::strtol(request->arguments[i].c_str(), nullptr, 10) == value);
    }
    // What tolvex-ctl would send for it parses to the same request.
    std::optional<control::Request> again =
        control::ParseRequest(control::RequestLine(*request), &reason);
    Check(again && again->verb == request->verb && again->arguments == request->arguments);
}

// The bytes as items of a reply, split at every 0xFF.
void CheckReply(const std::string& bytes) {
    std::vector<std::string> items(1);
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) == 0xFF)
            items.emplace_back();
        else
            items.back() += c;
    }
    std::string line = control::OkReply(items);
    Check(line.find('\n') == std::string::npos);
    std::optional<control::Reply> reply = control::ParseReply(line);
    Check(reply && reply->ok && reply->items == items);
    control::ParseReply(bytes); // whatever a host sends back must not harm the client
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckRequest(bytes);
    CheckReply(bytes);
    return 0;
}
