// ParsePanelCount: the "usenum" text as a number. One or two characters only, taken as
// signed 8-bit codes without a digit test; the sum is held in 16 bits.
#include "core/tolvex.h"

namespace {

int16_t DigitValue(char c) {
    return static_cast<int16_t>(static_cast<int8_t>(c) - 48);
}

} // namespace

int16_t ParsePanelCount(LPCSTR text) {
    switch (lstrlen(text)) {
    case 1: return DigitValue(text[0]);
    case 2: return static_cast<int16_t>(10 * DigitValue(text[0]) + DigitValue(text[1]));
    default: return 0;
    }
}
