// Names and words joined into one line with a separator between them, as messages and the
// lines for other programs' configurations list them.
#pragma once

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

} // namespace tolvex
