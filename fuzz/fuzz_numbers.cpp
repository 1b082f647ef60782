// ParseDecimal and ParsePanelCount against the arithmetic they stand for: signed 8-bit
// character codes, digit weights by position, sums held in 16 bits.
#include "settings/settings_schema.h"

#include <cstdlib>
#include <string>

namespace {

long long SignedCode(char c) {
    return static_cast<signed char>(c);
}

uint16_t ReferenceDecimal(const std::string& text) {
    size_t n = text.size();
    if (n == 0 || n >= 6) {
        return 0;
    }
    long long sum = 0;
    long long weight = 1;
    for (size_t i = n; i-- > 0;) {
        sum += (SignedCode(text[i]) - 48) * weight;
        weight *= 10;
    }
    return static_cast<uint16_t>(((sum % 65536) + 65536) % 65536);
}

int16_t ReferencePanelCount(const std::string& text) {
    long long value = 0;
    if (text.size() == 1) {
        value = SignedCode(text[0]) - 48;
    } else if (text.size() == 2) {
        value = 10 * (SignedCode(text[0]) - 48) + (SignedCode(text[1]) - 48);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(((value % 65536) + 65536) % 65536));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at the first NUL, as the callers' C strings do.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    if (ParseDecimal(text.c_str()) != ReferenceDecimal(text)) {
        std::abort();
    }
    if (ParsePanelCount(text.c_str()) != ReferencePanelCount(text)) {
        std::abort();
    }
    return 0;
}
