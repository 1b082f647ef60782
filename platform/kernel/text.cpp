// wsprintf and the lstr calls.
#include "platform/ascii.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Windows never formats more than this into a wsprintf buffer, terminator included.
constexpr size_t kLargestOutput = 1024;

struct Conversion {
    // A precision of -1 means none was written, which differs from 0: "%s" prints the whole
    // string, "%.0s" nothing.
    bool left = false, zero = false, isLong = false;
    int width = 0, precision = -1;
    char type = 0;
};

// One more digit of a width or precision; nothing wider than the output fits anyway.
int Accumulate(int number, char digit) {
    // The cap applies at each digit, so a long number cannot overflow int: 99999 goes 9, 99, 999,
    // 1024, 1024.
    return std::min(number * 10 + (digit - '0'), int(kLargestOutput));
}

// Expects p just past the "%" and a fresh conv, and returns where the text goes on. "#" is
// accepted without effect. At the end of the format it stays on the terminator, so the caller's
// loop ends there.
const char* ParseConversion(const char* p, Conversion* conv) {
    for (;; ++p) {
        if (*p == '-')
            conv->left = true;
        else if (*p == '0')
            conv->zero = true;
        else if (*p != '#')
            break;
    }
    for (; *p >= '0' && *p <= '9'; ++p)
        conv->width = Accumulate(conv->width, *p);
    if (*p == '.')
        for (conv->precision = 0, ++p; *p >= '0' && *p <= '9'; ++p)
            conv->precision = Accumulate(conv->precision, *p);
    if (*p == 'l' || *p == 'L') {
        conv->isLong = true;
        ++p;
    }
    conv->type = *p;
    return *p ? p + 1 : p;
}

std::string Digits(uint32_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The body runs once even for zero, which gives "0"; the lowest digit comes out first, hence
    // the insert at the front.
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value);
    return out;
}

// A 16-bit argument arrives promoted to int; a long one is 32 bits wide (LONG, DWORD).
std::string Number(const Conversion& conv, int raw) {
    bool negative = false;
    uint32_t magnitude;
    if (conv.type == 'd' || conv.type == 'i') {
        // Without "l" just the low 16 bits count: 40000 prints as -25536 with "%d" and as 40000
        // with "%u".
        int32_t value = conv.isLong ? int32_t(raw) : int16_t(raw);
        negative = value < 0;
        // Subtracting as unsigned avoids the overflow of negating the lowest 32-bit value.
        magnitude = negative ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    } else {
        magnitude = conv.isLong ? uint32_t(raw) : uint16_t(raw);
    }
    unsigned base = conv.type == 'x' || conv.type == 'X' ? 16 : 10;
    std::string digits = Digits(magnitude, base, conv.type == 'X');
    if (conv.precision >= 0 && digits.size() < size_t(conv.precision))
        digits.insert(0, size_t(conv.precision) - digits.size(), '0');
    // Zeros are added here, not in Pad, so that they follow the sign: "%05d" of -42 has room for 4
    // digits and gives "-0042". A precision or "-" turns this off.
    if (conv.zero && !conv.left && conv.precision < 0) {
        size_t room = conv.width > 0 ? size_t(conv.width) - (negative ? 1 : 0) : 0;
        if (digits.size() < room)
            digits.insert(0, room - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

void Pad(std::string& out, const std::string& field, const Conversion& conv) {
    // Width is a minimum: a longer field is kept whole.
    size_t fill =
        conv.width > 0 && field.size() < size_t(conv.width) ? conv.width - field.size() : 0;
    if (!conv.left)
        out.append(fill, ' ');
    out += field;
    if (conv.left)
        out.append(fill, ' ');
}

// The loop stops once the limit is reached, but one long field can overshoot it, so the text is
// cut to 1023 characters afterwards, leaving one byte for the terminator.
std::string Format(const char* format, va_list args) {
    std::string out;
    for (const char* p = format; *p && out.size() < kLargestOutput;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        Conversion conv;
        const char* next = ParseConversion(p + 1, &conv);
        switch (conv.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': Pad(out, Number(conv, va_arg(args, int)), conv); break;
        case 'c': Pad(out, std::string(1, char(va_arg(args, int))), conv); break;
        case 's': {
            const char* text = va_arg(args, const char*);
            std::string field = text ? text : "(null)";
            if (conv.precision >= 0 && field.size() > size_t(conv.precision))
                field.resize(size_t(conv.precision));
            Pad(out, field, conv);
            break;
        }
        case '%': out += '%'; break;
        // No argument is consumed, so in "%q %d" the "%d" still takes the first one. A lone "%" at
        // the end also lands here and is printed.
        default: out.append(p, next); // not a conversion: shown as written
        }
        p = next;
    }
    if (out.size() > kLargestOutput - 1)
        out.resize(kLargestOutput - 1);
    return out;
}

} // namespace

extern "C" {

// The caller's buffer must hold the whole result, up to 1024 bytes with the terminator; the
// returned length leaves the terminator out.
int wsprintf(LPSTR out, LPCSTR format, ...) {
    if (!out || !format)
        return 0;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return int(text.size());
}

LPSTR lstrcat(LPSTR to, LPCSTR from) {
    // With either pointer null nothing is copied, and the destination comes back as it was given.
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

// Null compares as an empty string. Bytes are compared as unsigned, so those above 127 sort after
// ASCII, and the result is the difference at the first mismatch: "abc" against "ABD" gives -1.
int lstrcmpi(LPCSTR a, LPCSTR b) {
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        int ca = (unsigned char)tolvex::AsciiLower(*a), cb = (unsigned char)tolvex::AsciiLower(*b);
        if (ca != cb || !ca)
            return ca - cb;
    }
}

} // extern "C"
