// wsprintf and the lstr calls.
#include "platform/ascii.h"
#include "platform/win16.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Windows never formats more than this into a wsprintf buffer, terminator included.
constexpr size_t kLargestOutput = 1024;

// A precision of -1 means none was given, which differs from ".0"; a type of 0 means the format
// ended inside the conversion.
struct Spec {
    bool left = false, zero = false, isLong = false;
    int width = 0, precision = -1;
    char type = 0;
};

// Starts after the percent sign and returns the place after the type letter. "-08ld" gives left,
// zero, width 8, long and type d: the 0 is taken as a flag because flags are read before the
// width. At the end of the format the pointer stays on the terminator, so that Format's loop stops
// there.
const char* ParseSpec(const char* p, Spec* spec) {
    for (;; ++p) {
        if (*p == '-')
            spec->left = true;
        else if (*p == '0')
            spec->zero = true;
        else if (*p != '#')
            break;
    }
    for (; *p >= '0' && *p <= '9'; ++p)
        spec->width = spec->width * 10 + (*p - '0');
    // A point without digits gives precision 0.
    if (*p == '.')
        for (spec->precision = 0, ++p; *p >= '0' && *p <= '9'; ++p)
            spec->precision = spec->precision * 10 + (*p - '0');
    if (*p == 'l' || *p == 'L') {
        spec->isLong = true;
        ++p;
    }
    spec->type = *p;
    return *p ? p + 1 : p;
}

std::string Digits(uint32_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Runs at least once, so that zero gives "0" and not an empty text.
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value);
    return out;
}

// A 16-bit argument arrives promoted to int; a long one is 32 bits wide (LONG, DWORD).
std::string Number(const Spec& spec, int raw) {
    bool negative = false;
    uint32_t magnitude;
    // Without the l the upper half is dropped: 65535 prints as -1 with %d, but as 65535 with %u or
    // %ld.
    if (spec.type == 'd' || spec.type == 'i') {
        int32_t value = spec.isLong ? int32_t(raw) : int16_t(raw);
        negative = value < 0;
        // Negated as unsigned, since the lowest value, -2147483648, has no positive int32_t.
        magnitude = negative ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    } else {
        magnitude = spec.isLong ? uint32_t(raw) : uint16_t(raw);
    }
    unsigned base = spec.type == 'x' || spec.type == 'X' ? 16 : 10;
    std::string digits = Digits(magnitude, base, spec.type == 'X');
    if (spec.precision >= 0 && digits.size() < size_t(spec.precision))
        digits.insert(0, size_t(spec.precision) - digits.size(), '0');
    // Zeros fill the width unless the field is left-aligned or has a precision. The sign takes one
    // place: -42 with %05d has room for 4 digits and gives "-0042".
    if (spec.zero && !spec.left && spec.precision < 0) {
        size_t room = spec.width > 0 ? size_t(spec.width) - (negative ? 1 : 0) : 0;
        if (digits.size() < room)
            digits.insert(0, room - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

// The width is a minimum, and a longer field goes out whole. A number already filled with zeros
// gets no spaces here.
void Pad(std::string& out, const std::string& field, const Spec& spec) {
    size_t fill =
        spec.width > 0 && field.size() < size_t(spec.width) ? spec.width - field.size() : 0;
    if (!spec.left)
        out.append(fill, ' ');
    out += field;
    if (spec.left)
        out.append(fill, ' ');
}

std::string Format(const char* format, va_list args) {
    std::string out;
    // The limit is checked between pieces, and a single field may run past it; the cut after the
    // loop deals with that.
    for (const char* p = format; *p && out.size() < kLargestOutput;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        Spec spec;
        const char* next = ParseSpec(p + 1, &spec);
        switch (spec.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        // The same int is fetched with or without the l; Number decides how much of it counts.
        case 'X': Pad(out, Number(spec, va_arg(args, int)), spec); break;
        case 'c': Pad(out, std::string(1, char(va_arg(args, int))), spec); break;
        case 's': {
            const char* text = va_arg(args, const char*);
            // Copied whole before the precision cuts it, so the text needs its terminator even
            // with %.3s, which makes "Edi" of "Editor".
            std::string field = text ? text : "(null)";
            if (spec.precision >= 0 && field.size() > size_t(spec.precision))
                field.resize(size_t(spec.precision));
            Pad(out, field, spec);
            break;
        }
        case '%': out += '%'; break;
        default: out.append(p, next); // not a conversion: shown as written
        }
        p = next;
    }
    // At most 1023 characters stay, leaving a byte for the terminator.
    if (out.size() > kLargestOutput - 1)
        out.resize(kLargestOutput - 1);
    return out;
}

} // namespace

extern "C" {

int wsprintf(LPSTR out, LPCSTR format, ...) {
    if (!out || !format)
        return 0;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    // The text is complete before out is touched, so out may itself be one of the arguments. It
    // must have room for the result, up to 1024 bytes.
    std::memcpy(out, text.c_str(), text.size() + 1);
    return int(text.size());
}

LPSTR lstrcat(LPSTR to, LPCSTR from) {
    if (!to || !from)
        return to;
    return std::strcat(to, from);
}

LPSTR lstrcpy(LPSTR to, LPCSTR from) {
    if (!to || !from)
        return to;
    return std::strcpy(to, from);
}

int lstrlen(LPCSTR text) {
    return text ? int(std::strlen(text)) : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    // Null compares as an empty text.
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII. "ab" against "abc" ends at
        // the terminator and gives 0 - 99, which is negative.
        int ca = (unsigned char)tolvex::AsciiLower(*a), cb = (unsigned char)tolvex::AsciiLower(*b);
        if (ca != cb || !ca)
            return ca - cb;
    }
}

} // extern "C"
