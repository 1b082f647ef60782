// The library's number parsers: no digit check, signed 8-bit characters, 16-bit sums.
#include "inspect.h"

namespace inspect {

uint16_t ParseDecimal(const std::string& text) {
    size_t n = text.size();
    if (n == 0 || n > 5) {
        return 0;
    }
    uint16_t sum = 0;
    for (char c : text) {
        sum = uint16_t(sum * 10 + (int(static_cast<signed char>(c)) - 48));
    }
    return sum;
}

int16_t ParsePanelCount(const std::string& text) {
    auto digit = [](char c) { return int(static_cast<signed char>(c)) - 48; };
    if (text.size() == 1) {
        return int16_t(digit(text[0]));
    }
    if (text.size() == 2) {
        return int16_t(10 * digit(text[0]) + digit(text[1]));
    }
    return 0;
}

} // namespace inspect
