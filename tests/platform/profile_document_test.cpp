/*
 * Tests the profile parser, serializer and editing calls on thousands of random texts instead of
 * chosen examples. Unedited text must survive parsing and serializing byte for byte, and an edited
 * document must give the same values as the text it serializes to. The generators have fixed
 * seeds, so a failing text comes up again on the next run.
 */
#include "platform/kernel/profile_document.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Texts built from the characters that matter to the parser, in every order.
std::string RandomProfileText(std::mt19937& random) {
    static const char kAlphabet[] = "[]=; \t\r\nab\xEF\xBB\xBF";
    // Both bounds are inclusive. The array holds 13 characters and a terminator, so sizeof is 14
    // and the last index picked is 12, which leaves the terminator out.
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
        // Edits go to a copy, so the untouched document can still supply the expected values
        // below.
        tolvex::ProfileDocument after = before;
        tolvex::SetProfileValue(after, "a", "b", "new value");
        tolvex::SetProfileValue(after, "fresh", "k", "v");
        tolvex::ProfileDocument reread = tolvex::ParseProfile(tolvex::SerializeProfile(after));
        ASSERT_EQ(tolvex::ProfileValue(reread, "a", "b").value_or("(none)"), "new value") << text;
        ASSERT_EQ(tolvex::ProfileValue(reread, "fresh", "k").value_or("(none)"), "v") << text;
        for (const std::string& section : tolvex::ProfileSectionNames(before))
            for (const std::string& key : tolvex::ProfileKeyNames(before, section)) {
                // This pair was overwritten above, in whatever case the text spelled it. Section
                // "fresh" needs no such exception, as the alphabet cannot spell it.
                if (tolvex::EqualsNoCase(section, "a") && tolvex::EqualsNoCase(key, "b"))
                    continue;
                ASSERT_EQ(tolvex::ProfileValue(reread, section, key),
                          tolvex::ProfileValue(before, section, key))
                    << "[" << section << "] " << key << " in " << testing::PrintToString(text);
            }
    }
}

// Edits answer from the indexes they keep up to date; the file they write must answer alike,
// repeated keys and sections included.
TEST(ProfileDocument, EditedDocumentReadsLikeTheFileItWrites) {
    // "a" and "A" name the same section or key, so edits through one spelling must show through
    // the other.
    static const char* kNames[] = {"a", "b", "A", "fresh"};
    std::mt19937 random(11);
    // Of the six actions, 0 removes a key, 1 removes a section but only at edits 3 and 7, and the
    // rest write a value. Section removals are thus rarer, leaving content for the other edits to
    // work on.
    std::uniform_int_distribution<int> pick(0, 3), action(0, 5);
    for (int i = 0; i < 3000; ++i) {
        // The leading newline ends the random text's last line, so the section header after it
        // starts a line of its own. The tail puts a repeated key into every document.
        std::string text = RandomProfileText(random) + "\n[a]\nb=1\nb=2\na=3\n\n; end\n";
        tolvex::ProfileDocument document = tolvex::ParseProfile(text);
        for (int edit = 0; edit < 8; ++edit) {
            const char* section = kNames[pick(random)];
            const char* key = kNames[pick(random)];
            int what = action(random);
            if (what == 0)
                tolvex::RemoveProfileKey(document, section, key);
            else if (what == 1 && edit % 4 == 3)
                tolvex::RemoveProfileSection(document, section);
            else
                tolvex::SetProfileValue(document, section, key, std::to_string(edit));
            // Reparsing after each edit, not just at the end, makes a failure name the first edit
            // where the document and its text disagree.
            tolvex::ProfileDocument reread =
                tolvex::ParseProfile(tolvex::SerializeProfile(document));
            for (const char* s : kNames)
                for (const char* k : kNames)
                    ASSERT_EQ(tolvex::ProfileValue(document, s, k),
                              tolvex::ProfileValue(reread, s, k))
                        << "[" << s << "] " << k << " after edit " << edit << " of "
                        << testing::PrintToString(text);
        }
    }
}

} // namespace
