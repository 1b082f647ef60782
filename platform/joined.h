// Names and words joined into one line with a separator between them, as messages and the
// lines for other programs' configurations list them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

template <typename Texts> std::string Joined(const Texts& parts, std::string_view between) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty())
            joined += between;
        joined += part;
    }
    return joined;
}

// "a", "a or b", "a, b or c": the choices a message offers.
template <typename Texts> std::string JoinedAsChoices(const Texts& choices) {
    std::string joined;
    size_t at = 0;
    for (const auto& choice : choices) {
        if (at > 0)
            joined += at + 1 == choices.size() ? " or " : ", ";
        joined += choice;
        ++at;
    }
    return joined;
}

} // namespace tolvex
