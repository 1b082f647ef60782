/*
 * Finds where characters begin and end in bytes that may be UTF-8 or Windows-1252, and turns such
 * text into valid UTF-8. Utf8SequenceLength alone judges validity; CharacterLength turns its 0
 * into one byte, and CutBetweenCharacters and AnsiNext step by that. ShownAsUtf8 copies valid
 * sequences and passes other bytes through Windows1252 and AppendUtf8.
 */
#include "platform/kernel/utf8.h"
#include "platform/win16.h"

#include <cstdint>
#include <cstring>

namespace tolvex {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code points of 0x80 to 0x9F in Windows-1252; 0 where the code page has none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes at most three bytes, enough for what Windows1252 returns (at most 0xFFFD). 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

uint32_t Windows1252(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    const uint32_t code = kWindows1252High[byte - 0x80];
    return code != 0 ? code : 0xFFFD; // the five bytes the code page leaves undefined
}

} // namespace

size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so they start
    // nothing.
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])))
            return 0;
    // The length is at least 2 here, so text[1] exists. ED A0 would begin the surrogate U+D800.
    const auto second = static_cast<unsigned char>(text[1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return length;
}

size_t CharacterLength(std::string_view text) {
    if (text.empty())
        return 0;
    const size_t length = Utf8SequenceLength(text);
    return length != 0 ? length : 1;
}

// CharacterLength is at least 1 while text remains, so the loop ends. For the bytes 61 C3 A9 and
// limit 2 the result is 1, as the second character would end at 3.
size_t CutBetweenCharacters(std::string_view text, size_t limit) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = at + CharacterLength(text.substr(at));
        if (next > limit)
            break;
        at = next;
    }
    return at;
}

std::string ShownAsUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        if (length != 0)
            out.append(text.substr(0, length));
        else
            AppendUtf8(out, Windows1252(static_cast<unsigned char>(text[0])));
        text.remove_prefix(length != 0 ? length : 1);
    }
    return out;
}

} // namespace tolvex

// Windows steps through the characters of a multibyte code page this way; here the code
// page is UTF-8 with single bytes where a text is not.
LPSTR AnsiNext(LPCSTR text) {
    // At the terminator the pointer stays put, so a stepping loop cannot run past the end.
    if (!text || !*text)
        return const_cast<LPSTR>(text);
    // Four bytes hold the longest sequence, and strnlen stops at the terminator.
    const std::string_view next(text, strnlen(text, 4));
    return const_cast<LPSTR>(text + tolvex::CharacterLength(next));
}
