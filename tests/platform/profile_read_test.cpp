/*
 * Checks reading from .ini files: lookup by section and key, fallback to a default, cutting to the
 * caller's buffer, listing of names, and the mapping of file names to host paths. A test writes
 * the raw bytes of a file into a temporary Windows directory and then reads them back, mostly
 * through Read, which also checks the returned length and the byte after the buffer. Reads go
 * through a cache, so a file written after an earlier read of the same name is seen only once the
 * cache has been reset.
 */
#include "platform/win16.h"
#include "test_support.h"
#include "tests/support/buffer_cuts.h"

namespace {

using ProfileRead = TempWindowsDirectory;

std::string Read(const char* section, const char* key, const char* fallback, int size = 256,
                 const char* file = "Tolvex.ini") {
    // Larger than the size passed on, so that buffer[size] below is still inside the array; a size
    // of 300 or more would break that check.
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    int length = GetPrivateProfileString(section, key, fallback, buffer, size, file);
    EXPECT_EQ(buffer[length], '\0');
    // The length excludes the terminator, and a null inside the text would make the two differ.
    EXPECT_EQ(length, int(std::strlen(buffer)));
    EXPECT_LT(length, size);
    EXPECT_EQ(buffer[size], 'x') << "wrote past the buffer";
    return buffer;
}

TEST_F(ProfileRead, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(Read("butsys", "usenum", "ERROR"), "ERROR");
    EXPECT_EQ(Read("butsys", "usenum", ""), "");
    // Three bytes hold two characters and the terminator, so the default is cut like a value.
    EXPECT_EQ(Read("butsys", "usenum", "ERROR", 3), "ER");
    WriteFileBytes(windir / "Tolvex.ini", "[butsys]\nusenum=4\n");
    // The reads above found no file, and the cache would go on answering so.
    tolvex::ResetProfilesForTests();
    EXPECT_EQ(Read("other", "usenum", "ERROR"), "ERROR");
    EXPECT_EQ(Read("butsys", "usenumber", "ERROR"), "ERROR");
    EXPECT_EQ(Read("butsys", "usenum", "ERROR"), "4");
}

// Values and defaults cut to fit the buffer end between two characters, never inside one.
TEST_F(ProfileRead, ValuesAndDefaultsAreCutBetweenCharacters) {
    std::string text = "[s]\n";
    for (size_t n = 0; n < std::size(kBufferCuts); ++n)
        text += "k" + std::to_string(n) + "=" + kBufferCuts[n].text + "\n";
    WriteFileBytes(windir / "Tolvex.ini", text);
    for (size_t n = 0; n < std::size(kBufferCuts); ++n) {
        const BufferCut& cut = kBufferCuts[n];
        std::string key = "k" + std::to_string(n);
        // The same text goes through both paths: here as a value found in the file, below as the
        // default of a key that is not there.
        EXPECT_EQ(Read("s", key.c_str(), "-", cut.size), cut.kept)
            << cut.text << " in " << cut.size;
        EXPECT_EQ(Read("s", "none", cut.text, cut.size), cut.kept)
            << "the default " << cut.text << " in " << cut.size;
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
};

// GoogleTest calls this to print a parameter, so a failure shows the short name and not the whole
// file.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// The base is already a Test, so only the parameter interface is added; TestWithParam would bring
// in Test a second time.
class ProfileForms : public TempWindowsDirectory, public ::testing::WithParamInterface<ReadCase> {};

// The same settings in every form a file may take: each must read alike.
TEST_P(ProfileForms, ReadAlike) {
    WriteFileBytes(windir / "Tolvex.ini", GetParam().bytes);
    EXPECT_EQ(Read("butsys", "usenum", "ERROR"), "12");
    EXPECT_EQ(Read("BUTSYS", "UseNum", "ERROR"), "12");
    EXPECT_EQ(Read("user1", "panel", "unknown panel"), "My tools");
    EXPECT_EQ(Read("user1", "cmd1", "none"), "") << "an empty value is not the default";
    // The line is split at its first equals sign and the blanks and tab around the value go; the
    // second sign belongs to the value.
    EXPECT_EQ(Read("user1", "button1", "x"), "Edit = it");
    EXPECT_EQ(Read("user1", "button1", "x", 5), "Edit");
    // One byte has room for the terminator alone.
    EXPECT_EQ(Read("user1", "button1", "x", 1), "");
    EXPECT_EQ(Read("user1", "comment", "none"), "none") << "a comment is no key";
    EXPECT_EQ(Read("user1", "; comment", "none"), "none");
    // Of the two arg1 lines the first answers, whatever the case of the names.
    EXPECT_EQ(Read("User1", "ARG1", "none"), "first");
    EXPECT_EQ(Read("user2", "arg1", "none"), "none") << "keys belong to their section";
}

// The last line has no line end on purpose; the final_newline form adds one.
const std::string kLf = "; settings\n"
                        "[butsys]\n"
                        "usenum=12\n"
                        "\n"
                        "[user1]\n"
                        "  panel =   My tools  \n"
                        "cmd1=\n"
                        "; comment=no\n"
                        "button1 = Edit = it\t\n"
                        "arg1=first\n"
                        "arg1=second\n"
                        "[user2]\n"
                        "panel=other";

std::string Crlf(std::string text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, ProfileForms,
                         ::testing::Values(ReadCase{"lf", kLf}, ReadCase{"crlf", Crlf(kLf)},
                                           ReadCase{"bom_lf", "\xEF\xBB\xBF" + kLf},
                                           ReadCase{"bom_crlf", "\xEF\xBB\xBF" + Crlf(kLf)},
                                           ReadCase{"final_newline", kLf + "\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileRead, FirstOfRepeatedSectionsAnswers) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=1\n[b]\nk=2\n[A]\nk=3\nj=4\n");
    EXPECT_EQ(Read("a", "k", "-"), "1");
    // j stands only under the second header, [A], which names the same section as [a] and is not
    // searched.
    EXPECT_EQ(Read("a", "j", "-"), "-");
    EXPECT_EQ(Read("b", "k", "-"), "2");
}

TEST_F(ProfileRead, ListsOfSectionsAndKeys) {
    WriteFileBytes(windir / "Tolvex.ini", "k0=x\n[a]\nk=1\nJ=2\nk=3\n[b]\n[A]\nz=1\n");
    char buffer[64];
    int length = GetPrivateProfileString("a", nullptr, "", buffer, sizeof buffer, "Tolvex.ini");
    // A null key asks for the key names, each ended by a null and the list by one more: k, null,
    // J, null make a length of 4, and the fifth byte is the last null. The second k is not
    // repeated.
    EXPECT_EQ(std::string(buffer, length + 1), std::string("k\0J\0\0", 5));
    EXPECT_EQ(tolvex::ProfileSections("Tolvex.ini"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tolvex::ProfileKeys("Tolvex.ini", "A"), (std::vector<std::string>{"k", "J"}));
    // Three bytes hold only k and the two closing nulls; the length is then the size less two.
    length = GetPrivateProfileString("a", nullptr, "", buffer, 3, "Tolvex.ini");
    EXPECT_EQ(length, 1);
    EXPECT_EQ(std::string(buffer, 3), std::string("k\0\0", 3));
}

TEST_F(ProfileRead, NamesWithDirectoriesAndDrives) {
    fs::create_directories(root / "elsewhere");
    WriteFileBytes(root / "elsewhere" / "x.ini", "[s]\nk=host\n");
    // An absolute host path behind c: with backslashes must lead to the same file as the plain
    // host path.
    std::string dos = "c:" + (root / "elsewhere" / "x.ini").string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    EXPECT_EQ(Read("s", "k", "-", 256, dos.c_str()), "host");
    EXPECT_EQ(Read("s", "k", "-", 256, (root / "elsewhere" / "x.ini").c_str()), "host");
    EXPECT_EQ(tolvex::ProfileHostPath("Tolvex.ini"), (windir / "Tolvex.ini").string());
    // A drive with no host directory reads as a missing file and refuses writes.
    EXPECT_EQ(Read("s", "k", "-", 256, "q:\\x.ini"), "-");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "q:\\x.ini"));
}

} // namespace
