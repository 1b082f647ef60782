// ParseDecimal: up to five characters as a decimal number modulo 65536. No digit test,
// no sign, no blanks skipped: each code counts as a signed 8-bit value minus 48.
#include "core/tolvex.h"

enum { MAX_DECIMAL_LENGTH = 5 };

uint16_t ParseDecimal(LPCSTR text) {
    const int length = lstrlen(text);
    if (length < 1 || length > MAX_DECIMAL_LENGTH) {
        return 0;
    }
    uint16_t value = 0;
    for (int i = 0; i < length; ++i) {
        const int digit = static_cast<int8_t>(text[i]) - 48;
        value = static_cast<uint16_t>(value * 10 + digit);
    }
    return value;
}
