// A byte order, three unused bytes, a serial and the number of settings; then each setting:
// its type, an unused byte, the length of its name, the name padded to four bytes, the
// serial of its last change, and its value (an integer, a padded string, or a colour).
#include "platform/x11/xsettings.h"

#include <X11/X.h>

#include <cstdint>

namespace tolvex::x11 {
namespace {

enum SettingType : unsigned char { kInteger = 0, kString = 1, kColour = 2 };

uint32_t Card32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

size_t Padded(size_t length) {
    return (length + 3) & ~size_t(3);
}

} // namespace

std::string XSettingsString(const unsigned char* data, size_t size, const std::string& wanted) {
    if (size < 12)
        return "";
    const bool big = data[0] == MSBFirst;
    const uint32_t count = Card32(data + 8, big);
    size_t at = 12;
    for (uint32_t i = 0; i < count && at + 4 <= size; ++i) {
        const unsigned char type = data[at];
        const size_t nameLength = big ? size_t(data[at + 2]) << 8 | data[at + 3]
                                      : size_t(data[at + 3]) << 8 | data[at + 2];
        at += 4;
        if (at + Padded(nameLength) + 4 > size)
            return "";
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += Padded(nameLength) + 4; // the name, then the serial of its last change
        if (type == kInteger) {
            at += 4;
        } else if (type == kString) {
            if (at + 4 > size)
                return "";
            const size_t length = Card32(data + at, big);
            at += 4;
            if (length > size || at + length > size)
                return "";
            if (name == wanted)
                return std::string(reinterpret_cast<const char*>(data + at), length);
            at += Padded(length);
        } else if (type == kColour) {
            at += 8;
        } else {
            return "";
        }
    }
    return "";
}

} // namespace tolvex::x11
