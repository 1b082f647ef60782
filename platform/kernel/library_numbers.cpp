/*
 * Computes numbers from short texts by plain positional sums, whatever the characters are.
 */
#include "platform/kernel/library_numbers.h"

namespace tolvex {
namespace {
int Digit(char c) {
    return int(static_cast<signed char>(c)) - 48;
}
} // namespace

// The sum wraps: "70000" gives 4464, and "1A" gives 27 as A counts as 17.
uint16_t LibraryDecimal(const std::string& text) {
    if (text.empty() || text.size() > 5)
        return 0;
    uint16_t sum = 0;
    for (char c : text)
        sum = uint16_t(sum * 10 + Digit(c));
    return sum;
}

int16_t LibraryPanelCount(const std::string& text) {
    if (text.size() == 1)
        return int16_t(Digit(text[0]));
    if (text.size() == 2)
        return int16_t(10 * Digit(text[0]) + Digit(text[1]));
    return 0;
}

} // namespace tolvex
