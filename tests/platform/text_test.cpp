/*
 * Checks the Windows string calls: wsprintf with its 16-bit integers, widths and length limit, and
 * the lstr functions for copying, joining, measuring and comparing. Format runs wsprintf into a
 * buffer larger than that limit and checks that the returned length matches the text.
 */
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    char buffer[2048];
    int length = wsprintf(buffer, format, args...);
    EXPECT_EQ(length, lstrlen(buffer));
    return buffer;
}

TEST(Text, WsprintfConversions) {
    EXPECT_EQ(Format("user%d", 12), "user12");
    EXPECT_EQ(Format("bhotkey%d", 0), "bhotkey0");
    // Without the l prefix only the low 16 bits count: 40000 below prints as 40000 - 65536 =
    // -25536, and -1 with %u as 65535.
    EXPECT_EQ(Format("%d", 0xFFFF), "-1") << "a 16-bit argument prints signed";
    EXPECT_EQ(Format("%d", int16_t(-25)), "-25");
    EXPECT_EQ(Format("%d", 40000), "-25536");
    EXPECT_EQ(Format("%u", 0xFFFF), "65535");
    EXPECT_EQ(Format("%u", -1), "65535");
    EXPECT_EQ(Format("%ld", int32_t(-100000)), "-100000");
    EXPECT_EQ(Format("%ld", int32_t(70000)), "70000");
    EXPECT_EQ(Format("%lu", uint32_t(4000000000u)), "4000000000");
    EXPECT_EQ(Format("%c%c", 'O', 'k'), "Ok");
    EXPECT_EQ(Format("%s and %s", "this", "that"), "this and that");
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%x %X %04x", 255, 255, 10), "ff FF 000a");
}

TEST(Text, WsprintfWidths) {
    EXPECT_EQ(Format("[%5d]", 42), "[   42]");
    EXPECT_EQ(Format("[%-5d]", 42), "[42   ]");
    // The sign counts towards the width and comes before the zeros.
    EXPECT_EQ(Format("[%05d]", -42), "[-0042]");
    EXPECT_EQ(Format("[%6s]", "ab"), "[    ab]");
    EXPECT_EQ(Format("[%-6s]", "ab"), "[ab    ]");
    EXPECT_EQ(Format("[%.2s]", "abcdef"), "[ab]");
    EXPECT_EQ(Format("[%3c]", 'x'), "[  x]");
}

TEST(Text, WsprintfStopsAtWindowsLimit) {
    std::string big(3000, 'a');
    char buffer[4096];
    // The output stops at 1023 characters, 1024 bytes with the terminator, though the buffer has
    // room for all 3000.
    EXPECT_EQ(wsprintf(buffer, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::string(buffer).size(), 1023u);
    // Widths and precisions beyond the limit, even beyond int, give a full buffer, not a
    // wrapped number or gigabytes of padding.
    for (const char* format : {"%99999999999d", "%.2147483647d", "%-4294967297c|", "%2000000000c"})
        EXPECT_EQ(wsprintf(buffer, format, 7), 1023) << format;
}

TEST(Text, StringCalls) {
    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "none"), buffer);
    EXPECT_EQ(lstrcat(buffer, " "), buffer);
    lstrcat(buffer, "args");
    EXPECT_STREQ(buffer, "none args");
    EXPECT_EQ(lstrlen(buffer), 9);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmpi("ERROR", "error"), 0);
    EXPECT_EQ(lstrcmpi("Default", "DEFAULT"), 0);
    // Case must be ignored for the order too: by bytes, a comes after A and the result would turn
    // round.
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    // Where one text begins the other, the shorter comes first.
    EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
    EXPECT_LT(lstrcmpi("", "a"), 0);
}

} // namespace
