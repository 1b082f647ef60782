// ComposeDirectory on its own: where each kind of selected entry leads, and the bound that
// keeps every directory within its block.
#include "tests/source/source_fixture.h"

#include <cstring>

namespace {

// Gives ComposeDirectory the global blocks it works on. Compose fills the selection and the
// dialog's directory, makes the call, checks that both inputs are unchanged and returns what
// landed in listSpec.
class ComposeDirectoryTest : public SourceTest {
  protected:
    void SetUp() override {
        SourceTest::SetUp();
        // The list holds the addresses of the handles, so that the loop sets the globals
        // themselves.
        for (HGLOBAL* block : {&g_state.selectionText, &g_state.listSpec, &g_state.dialogDirectory,
                               &g_state.fileSpec})
            *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
        Put(g_state.fileSpec, "*.*");
    }

    static void Put(HGLOBAL block, const std::string& text) {
        ASSERT_LT(text.size(), 256u);
        auto* bytes = static_cast<char*>(GlobalLock(block));
        std::memset(bytes, 'J', 256); // stale bytes behind the terminator
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }

    static std::string Get(HGLOBAL block) {
        // The text is copied before the unlock, because the pointer into a movable block is good
        // only while it is locked.
        std::string text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
        return text;
    }

    static std::string Compose(const std::string& selection, const std::string& directory) {
        Put(g_state.selectionText, selection);
        Put(g_state.dialogDirectory, directory);
        ComposeDirectory();
        EXPECT_EQ(Get(g_state.selectionText), selection);
        EXPECT_EQ(Get(g_state.dialogDirectory), directory);
        return Get(g_state.listSpec);
    }
};

TEST_F(ComposeDirectoryTest, EachKindOfEntryLeadsWhereItShould) {
    struct Case {
        const char* selection;
        const char* directory;
        const char* composed;
    };
    // A drive replaces the whole directory, "..\" drops the last component and stops at the root,
    // and another name is appended. The root is written "c:", without a backslash.
    const Case cases[] = {
        {"a:", "c:\\dos", "a:"},
        {"c:", "c:", "c:"},
        {"..\\", "c:\\dos\\util", "c:\\dos"},
        {"..\\", "c:\\dos", "c:"},
        {"..\\", "c:", "c:"},
        {"util\\", "c:\\dos", "c:\\dos\\util"},
        {"src\\", "c:", "c:\\src"},
        {"src/", "c:", "c:\\src"},  // whatever the separator, exactly one character goes
        {"", "c:\\dos", "c:\\dos"}, // nothing selected: no move
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.selection, c.directory), c.composed)
            << c.selection << " from " << c.directory;
}

// The bound is chosenDirectory's 127 characters, well inside listSpec's room for the
// directory, "\\" and "*.*".
TEST_F(ComposeDirectoryTest, ADirectoryLongerThan127CharactersIsNotEntered) {
    // 103 characters, a backslash and 23 more make exactly 127 and are entered; with 24 they make
    // 128, and the old directory stays.
    std::string directory = "c:\\" + std::string(100, 'd'); // 103 characters
    EXPECT_EQ(Compose(std::string(23, 'f') + "\\", directory),
              directory + "\\" + std::string(23, 'f'));
    EXPECT_EQ(Compose(std::string(24, 'g') + "\\", directory), directory);
    EXPECT_EQ(Compose(std::string(250, 'h') + "\\", directory), directory);
    // Already 127 characters long: "x\" would make it 129 and is refused, while going up or to a
    // drive makes it shorter and still works.
    std::string longest = "c:\\" + std::string(124, 'e');
    EXPECT_EQ(Compose("..\\", longest), "c:");
    EXPECT_EQ(Compose("x\\", longest), longest);
    EXPECT_EQ(Compose("a:", longest), "a:");
}

} // namespace
