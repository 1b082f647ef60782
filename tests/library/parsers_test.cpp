// The two number readers of the settings file, with their 8-bit and 16-bit arithmetic.
#include "settings/settings_schema.h"

#include <gtest/gtest.h>

namespace {

// Each character counts as its signed code minus 48, with no check for digits: "-5" is -3 * 10 + 5
// = -25. More than two characters give 0.
TEST(ParsePanelCount, OneOrTwoSignedCharacters) {
    const struct {
        const char* text;
        int16_t value;
    } cases[] = {{"7", 7},  {"42", 42},  {"99", 99},  {"100", 0},  {"", 0},
                 {"A", 17}, {"-5", -25}, {"A0", 170}, {"-1", -29}, {"\xff", -49}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePanelCount(c.text), c.value) << c.text;
    }
}

// The same sum, again without a digit check, kept to 16 bits: "99999" wraps to 99999 - 65536 =
// 34463, and six characters give 0.
TEST(ParseDecimal, UpToFiveCharactersModulo65536) {
    const struct {
        const char* text;
        uint16_t value;
    } cases[] = {{"", 0},          {"7", 7},       {"007", 7},        {"65", 65},
                 {"144", 144},     {"1234", 1234}, {"65535", 0xFFFF}, {"65536", 0},
                 {"99999", 34463}, {"123456", 0},  {"A", 17},         {"1a", 59},
                 {"5 ", 34},       {"-1", 65507},  {"\x80", 65360}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
    }
}

} // namespace
