// DlgDirList and DlgDirSelect on a dialog of the tests' own: entry forms, what each
// attribute set lists, wildcards, the static control and directories that cannot be read.
#include "tests/source/source_fixture.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

enum { ID_SORTED = 10, ID_MULTI = 11, ID_PLAIN = 12, ID_SHOWN = 13 };

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The three list boxes differ in sorting and multiple selection, so a test picks the behaviour it
// needs by id. The static starts as "before", which shows later whether a call touched it.
const DialogItemTemplate kListItems[] = {
    {ID_SORTED, CC_LISTBOX, "", 4, 4, 60, 40, kChild | LBS_NOTIFY | LBS_SORT},
    {ID_MULTI, CC_LISTBOX, "", 70, 4, 60, 40, kChild | LBS_SORT | LBS_MULTIPLESEL},
    {ID_PLAIN, CC_LISTBOX, "", 4, 50, 60, 40, kChild},
    {ID_SHOWN, CC_STATIC, "before", 4, 96, 120, 8, kChild},
};
const DialogTemplate kLists = {"LISTS", 0,   "Lists",    0,
                               0,       140, 110,        WS_POPUP | WS_VISIBLE,
                               "Helv",  8,   kListItems, sizeof kListItems / sizeof kListItems[0]};

// Handles no message, so the dialog and its controls keep their default behaviour.
BOOL Quiet(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Builds a small tree on drive c: and a dialog to list it in. The names differ in case, number of
// dots and a leading dot, which the wildcard and hidden-file tests depend on. List fills a box and
// returns its entries through Contents, and Shown reads the static.
class DirListTest : public SourceTest {
  protected:
    void SetUp() override {
        SourceTest::SetUp();
        MakeFile("c/src/x.c");
        MakeFile("c/src/Y.C");
        MakeFile("c/src/readme.txt");
        MakeFile("c/src/Makefile");
        MakeFile("c/src/pkg.tar.gz");
        MakeFile("c/src/.hidden");
        MakeDirectory("c/src/lib");
        MakeDirectory("c/src/.git");
        MakeDirectory("c/dos");
        MakeFile("c/top.txt");
        dialog_ = CreateDialogIndirect(0, &kLists, 0, Quiet);
        ASSERT_NE(dialog_, 0);
    }

    std::vector<std::string> List(const std::string& spec, UINT attributes, int id = ID_SORTED) {
        std::string buffer = spec;
        // DlgDirList takes a writable buffer, so the spec is copied and padded with zero bytes to
        // 256.
        buffer.resize(256);
        DlgDirList(dialog_, buffer.data(), id, ID_SHOWN, attributes);
        return Contents(id);
    }

    std::vector<std::string> Contents(int id) const {
        std::vector<std::string> items;
        LRESULT count = SendDlgItemMessage(dialog_, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[256] = "";
            SendDlgItemMessage(dialog_, id, LB_GETTEXT, WPARAM(i), PointerParam(text));
            items.push_back(text);
        }
        return items;
    }

    std::string Shown() const {
        char text[256] = "";
        GetDlgItemText(dialog_, ID_SHOWN, text, sizeof text);
        return text;
    }

    HWND dialog_ = 0;
};

using Entries = std::vector<std::string>;
// DDL_EXCLUSIVE leaves plain files out, so only drives and directories remain.
constexpr UINT kDirectories = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

TEST_F(DirListTest, DirectoriesAndDrivesOnlyWithTheParentBelowARoot) {
    // The hidden .git stays out, and "[..]" appears in src but not at the root, which has no
    // parent.
    EXPECT_EQ(List("c:\\src\\*.*", kDirectories), (Entries{"[-a-]", "[-c-]", "[..]", "[lib]"}));
    EXPECT_EQ(Shown(), "c:\\src");
    EXPECT_EQ(List("c:\\*.*", kDirectories), (Entries{"[-a-]", "[-c-]", "[dos]", "[src]"}));
    EXPECT_EQ(Shown(), "c:\\");
}

TEST_F(DirListTest, PlainFilesOnlyWithoutHiddenOnes) {
    // Five of the six files in src: .hidden is missing. "Y.C" comes after "x.c", so the sorting
    // ignores case.
    EXPECT_EQ(List("c:\\src\\*.*", 0),
              (Entries{"Makefile", "pkg.tar.gz", "readme.txt", "x.c", "Y.C"}));
    EXPECT_EQ(Shown(), "c:\\src");
}

TEST_F(DirListTest, DosWildcardsOfTheLastComponentWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        Entries files;
    };
    const Case cases[] = {
        {"*.c", {"x.c", "Y.C"}},
        {"*.C", {"x.c", "Y.C"}},
        {"?.c", {"x.c", "Y.C"}},
        {"??.c", {}},
        {"READ*", {"readme.txt"}},
        {"*.tar.*", {"pkg.tar.gz"}},
        {"m*.*", {"Makefile"}},
        {"*", {"Makefile", "pkg.tar.gz", "readme.txt", "x.c", "Y.C"}},
        {"readme.txt", {"readme.txt"}},
        {"nothing.*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(std::string("c:\\src\\") + c.pattern, 0), c.files) << c.pattern;
    EXPECT_EQ(List("c:\\src\\l*", kDirectories), (Entries{"[-a-]", "[-c-]", "[..]", "[lib]"}));
    // The pattern filters directories by name, so lib is gone, but the drives and the parent are
    // listed whatever it says.
    EXPECT_EQ(List("c:\\src\\z*", kDirectories), (Entries{"[-a-]", "[-c-]", "[..]"}));
}

TEST_F(DirListTest, TheShownDirectoryHasALowerCaseDriveAndABackslashOnlyAtARoot) {
    struct Case {
        const char* spec;
        const char* shown;
    };
    const Case cases[] = {
        {"C:\\src\\*.*", "c:\\src"}, {"c:*.*", "c:\\"},
        {"A:\\*.*", "a:\\"},         {"c:\\src", "c:\\src"},
        {"c:\\src\\", "c:\\src"},    {"c:\\src\\lib\\*.c", "c:\\src\\lib"},
    };
    for (const Case& c : cases) {
        List(c.spec, kDirectories);
        EXPECT_EQ(Shown(), c.shown) << c.spec;
    }
    // A path without a drive is taken from the process's directory.
    std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(HostPath("c/src").c_str()), 0);
    EXPECT_EQ(List("*.c", 0), (Entries{"x.c", "Y.C"}));
    EXPECT_EQ(Shown(), "c:\\src");
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(DirListTest, AStaticIdOfZeroLeavesEveryStaticAlone) {
    std::string spec = "c:\\src\\*.*";
    DlgDirList(dialog_, spec.data(), ID_SORTED, 0, 0);
    EXPECT_EQ(Shown(), "before");
    // The box is still filled, with the five plain files.
    EXPECT_EQ(Contents(ID_SORTED).size(), 5u);
}

TEST_F(DirListTest, ADirectoryThatCannotBeListedEmptiesTheListAndNothingElse) {
    List("c:\\src\\*.*", kDirectories);
    for (const char* spec : {"c:\\missing\\*.*", "b:\\*.*", "c:\\top.txt\\*.*", "c:\\..\\*.*"}) {
        // Filled anew before each bad spec, so that an empty list and an unchanged static are the
        // work of the failed call.
        List("c:\\src\\*.*", kDirectories);
        std::string buffer = spec;
        buffer.resize(256);
        EXPECT_FALSE(DlgDirList(dialog_, buffer.data(), ID_SORTED, ID_SHOWN, kDirectories));
        EXPECT_EQ(Contents(ID_SORTED), Entries{}) << spec;
        EXPECT_EQ(Shown(), "c:\\src") << spec;
    }
}

TEST_F(DirListTest, TheListBoxesOwnStyleOrdersTheEntries) {
    MakeFile("c/src/b.c");
    MakeFile("c/src/A.c");
    EXPECT_EQ(List("c:\\src\\?.c", 0, ID_SORTED), (Entries{"A.c", "b.c", "x.c", "Y.C"}));
    // This box has no LBS_SORT, so its order is not fixed. The test sorts by byte value, where
    // capitals come before small letters, and compares only which names are there.
    Entries plain = List("c:\\src\\?.c", 0, ID_PLAIN);
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (Entries{"A.c", "Y.C", "b.c", "x.c"}));
}

TEST_F(DirListTest, SelectHandsBackThePlainFormOfTheSelectedEntry) {
    List("c:\\src\\*.*", kDirectories);
    struct Case {
        const char* entry;
        const char* plain;
        BOOL directory;
    };
    // The brackets go; a directory gets a trailing backslash and a drive its colon, so a pattern
    // can be put straight behind either.
    const Case cases[] = {
        {"[lib]", "lib\\", TRUE},
        {"[..]", "..\\", TRUE},
        {"[-a-]", "a:", TRUE},
    };
    Entries entries = Contents(ID_SORTED);
    for (const Case& c : cases) {
        auto at = std::find(entries.begin(), entries.end(), c.entry);
        ASSERT_NE(at, entries.end()) << c.entry;
        // Contents reads the entries in the box's order, so a position in the vector is also the
        // index to select.
        SendDlgItemMessage(dialog_, ID_SORTED, LB_SETCURSEL, WPARAM(at - entries.begin()), 0);
        char out[256] = "stale";
        EXPECT_EQ(DlgDirSelect(dialog_, out, ID_SORTED), c.directory) << c.entry;
        EXPECT_STREQ(out, c.plain);
    }

    List("c:\\src\\*.c", 0, ID_MULTI);
    // The first 1 means select and the second is the index: of "x.c" and "Y.C" it picks "Y.C". The
    // result is FALSE because this is a file.
    SendDlgItemMessage(dialog_, ID_MULTI, LB_SETSEL, 1, 1);
    char out[256] = "stale";
    EXPECT_FALSE(DlgDirSelect(dialog_, out, ID_MULTI));
    EXPECT_STREQ(out, "Y.C");
}

TEST_F(DirListTest, SelectWithNothingSelectedHandsBackAnEmptyText) {
    List("c:\\src\\*.*", kDirectories);
    char out[256] = "stale";
    EXPECT_FALSE(DlgDirSelect(dialog_, out, ID_SORTED));
    EXPECT_STREQ(out, "");
}

// Every entry must come back whole through a 256-byte buffer.
TEST_F(DirListTest, NamesThatCouldNotBeReadBackOrWrittenAsDosPathsStayOut) {
    // With its terminator a name of 255 bytes just fills the buffer. In brackets 254 become 256
    // and no longer fit, while 253 become 255 and do.
    std::string longest(255, 'f');
    std::string tooLongForBrackets(254, 'd');
    MakeFile("c/src/" + longest);
    MakeFile("c/src/back\\slash.c");
    MakeDirectory("c/src/" + tooLongForBrackets);
    MakeDirectory("c/src/" + std::string(253, 'e'));
    Entries files = List("c:\\src\\*.*", 0);
    EXPECT_NE(std::find(files.begin(), files.end(), longest), files.end());
    // A backslash separates components in a DOS path, so this name could not be written as one.
    EXPECT_EQ(std::find(files.begin(), files.end(), "back\\slash.c"), files.end());
    Entries directories = List("c:\\src\\*.*", kDirectories);
    // Two drives, the parent, lib and the directory of 253 letters; the one of 254 is left out.
    EXPECT_EQ(directories.size(), 5u);
    auto at = std::find(directories.begin(), directories.end(), "[" + std::string(253, 'e') + "]");
    ASSERT_NE(at, directories.end());
    SendDlgItemMessage(dialog_, ID_SORTED, LB_SETCURSEL, WPARAM(at - directories.begin()), 0);
    char out[256];
    EXPECT_TRUE(DlgDirSelect(dialog_, out, ID_SORTED));
    EXPECT_EQ(std::string(out), std::string(253, 'e') + "\\");
}

} // namespace
