// Characters in texts: UTF-8 sequences where valid, single Windows-1252 bytes elsewhere.
#include "platform/kernel/utf8.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* text;
    size_t limit;
    size_t expected;
};

TEST(Utf8, CutsFallBetweenCharacters) {
    const CutCase cases[] = {
        {"abc", 2, 2},
        {"\xd0\x9f\xd0\xbe", 3, 2},  // "По": never half of "о"
        {"\xd0\x9f\xd0\xbe", 1, 0},  // nothing rather than half of "П"
        {"\xf0\x9f\x93\xa7x", 3, 0}, // an emoji is 4 bytes or nothing
        {"\xf0\x9f\x93\xa7x", 4, 4},
        {"e\xcc\x81", 2, 1},        // a combining mark is its own sequence
        {"Caf\xe9 cr\xe8me", 5, 5}, // Windows-1252: one byte, one character
        {"\xd0\x9f\xd0", 3, 3},     // a sequence cut off at the end is a byte
        {"\xe2\x82", 1, 1},
        {"\xed\xa0\x80", 2, 2}, // a surrogate is three bytes, not a sequence
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(tolvex::CutBetweenCharacters(c.text, c.limit), c.expected)
            << c.text << " at " << c.limit;
}

TEST(Utf8, ValidSequencesOnly) {
    const std::pair<const char*, size_t> cases[] = {
        {"A", 1},        {"\xc3\xa9", 2},     {"\xe2\x82\xac", 3},     {"\xf0\x9f\x98\x80", 4},
        {"\xc0\xaf", 0}, {"\xe0\x80\xaf", 0}, {"\xf4\x90\x80\x80", 0}, // overlong, > U+10FFFF
        {"\x80", 0},     {"\xc3", 0},         {"\xe9t\xe9", 0},        {"", 0},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(tolvex::Utf8SequenceLength(text), length) << text;
}

TEST(Utf8, InvalidBytesAreShownAsWindows1252) {
    const std::pair<const char*, const char*> cases[] = {
        {"Caf\xe9", "Caf\xc3\xa9"},
        {"\x80 5", "\xe2\x82\xac 5"}, // the euro sign
        {"\x93quoted\x94", "\xe2\x80\x9cquoted\xe2\x80\x9d"},
        {"\x81", "\xef\xbf\xbd"},                                 // undefined in the code page
        {"\xd0\x9f\xd0\xbe\xd1\x87", "\xd0\x9f\xd0\xbe\xd1\x87"}, // valid UTF-8 stays
        {"\xd0\x9f\xd0", "\xd0\x9f\xc3\x90"},                     // a cut-off sequence is a byte
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(tolvex::ShownAsUtf8(bytes), shown) << bytes;
}

TEST(Utf8, AnsiNextStepsOneCharacter) {
    const char text[] = "\xd0\x9f"
                        "a\xe9"
                        "\xf0\x9f\x93\xa7";
    const char* at = text;
    std::vector<long> steps;
    while (*at) {
        const char* next = AnsiNext(at);
        steps.push_back(next - at);
        at = next;
    }
    EXPECT_EQ(steps, (std::vector<long>{2, 1, 1, 4}));
    EXPECT_EQ(AnsiNext(at), at) << "the end stays the end";
}

} // namespace
