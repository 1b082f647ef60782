#include "platform/profile_document.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Texts built from the characters that matter to the parser, in every order.
std::string RandomProfileText(std::mt19937& random) {
    static const char kAlphabet[] = "[]=; \t\r\nab\xEF\xBB\xBF";
    std::uniform_int_distribution<size_t> length(0, 120), pick(0, sizeof kAlphabet - 2);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = kAlphabet[pick(random)];
    return text;
}

TEST(ProfileDocument, AnyBytesWriteBackUnchanged) {
    std::mt19937 random(2024);
    for (int i = 0; i < 20000; ++i) {
        std::string text = RandomProfileText(random);
        ASSERT_EQ(tolvex::SerializeProfile(tolvex::ParseProfile(text)), text);
    }
}

TEST(ProfileDocument, AWriteIsReadBackAndKeepsEveryOtherKey) {
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        std::string text = RandomProfileText(random);
        tolvex::ProfileDocument before = tolvex::ParseProfile(text);
        tolvex::ProfileDocument after = before;
        tolvex::SetProfileValue(after, "a", "b", "new value");
        tolvex::SetProfileValue(after, "fresh", "k", "v");
        tolvex::ProfileDocument reread = tolvex::ParseProfile(tolvex::SerializeProfile(after));
        ASSERT_EQ(tolvex::ProfileValue(reread, "a", "b").value_or("(none)"), "new value") << text;
        ASSERT_EQ(tolvex::ProfileValue(reread, "fresh", "k").value_or("(none)"), "v") << text;
        for (const std::string& section : tolvex::ProfileSectionNames(before))
            for (const std::string& key : tolvex::ProfileKeyNames(before, section)) {
                if (tolvex::EqualsNoCase(section, "a") && tolvex::EqualsNoCase(key, "b"))
                    continue;
                ASSERT_EQ(tolvex::ProfileValue(reread, section, key),
                          tolvex::ProfileValue(before, section, key))
                    << "[" << section << "] " << key << " in " << testing::PrintToString(text);
            }
    }
}

} // namespace
