// The source files dialog on the headless display: opening, browsing drives and
// directories, marking files, All and None, OK and Cancel, and directories too long to enter.
#include "tests/source/source_fixture.h"

#include "platform/user/reset.h"

namespace {

using Entries = std::vector<std::string>;

class SourceDialogTest : public SourceTest {
  protected:
    // The base SetUp comes first because it sets root_, on which every path below depends. The
    // file .hidden is there to be missed: the lists of c:\src expected below leave it out.
    void SetUp() override {
        SourceTest::SetUp();
        MakeDirectory("c/dos/util");
        MakeFile("c/dos/edit.com");
        MakeFile("c/src/x.c");
        MakeFile("c/src/y.c");
        MakeFile("c/src/main.h");
        MakeFile("c/src/.hidden");
        MakeFile("c/autoexec.bat");
        MakeFile("a/floppy.txt");
        MakeDirectory("a/games");
    }

    // Looks at the handles in g_state, so a block that was freed but whose handle was left behind
    // fails too.
    void ExpectNoBlocks() const {
        EXPECT_EQ(g_state.selectionText, 0);
        EXPECT_EQ(g_state.listSpec, 0);
        EXPECT_EQ(g_state.dialogDirectory, 0);
        EXPECT_EQ(g_state.fileSpec, 0);
    }

    // OK: the dialog ends with 1 and leaves both result blocks.
    void ExpectResult(const std::string& list, const std::string& directory) {
        // Plays the input queued so far, so the script with the click on OK must come before this
        // call. TakeBlockText frees each result and sets its handle to 0, which lets one test run
        // the dialog several times.
        EXPECT_EQ(RunSourceDialog(), 1);
        ExpectNoBlocks();
        EXPECT_EQ(TakeBlockText(g_state.resultList), list);
        EXPECT_EQ(TakeBlockText(g_state.chosenDirectory), directory);
    }
};

// The file list starts empty even though autoexec.bat lies in the root; files show only after a
// directory entry is selected. The walk back to the root further down does list it.
TEST_F(SourceDialogTest, OpeningListsTheRootOfDriveCAndNoFiles) {
    Check([] {
        EXPECT_EQ(Text(104), "c:\\");
        EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[dos]", "[src]"}));
        EXPECT_EQ(Items(100), Entries{});
        // Shows that a block really exists while the dialog is open, so finding it gone afterwards
        // means it was released.
        EXPECT_NE(g_state.fileSpec, 0);
    });
    Script("click DIRUN 2");
    EXPECT_EQ(RunSourceDialog(), 0);
    ExpectNoBlocks();
    EXPECT_EQ(g_state.resultList, 0);
    EXPECT_EQ(g_state.chosenDirectory, 0);
}

TEST_F(SourceDialogTest, EachOpeningStartsAgainAtTheRootOfDriveC) {
    Script("select DIRUN 101 \"[src]\"\nclick DIRUN 2");
    EXPECT_EQ(RunSourceDialog(), 0);
    Check([] { EXPECT_EQ(Text(104), "c:\\"); });
    Script("click DIRUN 2");
    EXPECT_EQ(RunSourceDialog(), 0);
}

// The root has no "[..]" entry, and its two forms differ: control 104 shows "c:\" while the result
// block holds "c:".
TEST_F(SourceDialogTest, SubdirectoryAndParentEntriesWalkDownAndUpToTheRoot) {
    Script("select DIRUN 101 \"[dos]\"");
    Check([] {
        EXPECT_EQ(Text(104), "c:\\dos");
        EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[..]", "[util]"}));
        EXPECT_EQ(Items(100), Entries{"edit.com"});
    });
    Script("select DIRUN 101 \"[util]\"");
    Check([] {
        EXPECT_EQ(Text(104), "c:\\dos\\util");
        EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[..]"}));
        EXPECT_EQ(Items(100), Entries{});
    });
    Script("select DIRUN 101 \"[..]\"");
    Check([] { EXPECT_EQ(Text(104), "c:\\dos"); });
    Script("select DIRUN 101 \"[..]\"");
    Check([] {
        EXPECT_EQ(Text(104), "c:\\");
        EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[dos]", "[src]"}));
        EXPECT_EQ(Items(100), Entries{"autoexec.bat"});
        // The entry that led here must not stay marked in the refilled list.
        EXPECT_EQ(Marked(101), Entries{});
    });
    Script("click DIRUN 1");
    ExpectResult("", "c:");
}

TEST_F(SourceDialogTest, ADriveEntryGoesToTheRootOfThatDrive) {
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 101 \"[-a-]\"");
    Check([] {
        EXPECT_EQ(Text(104), "a:\\");
        EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[games]"}));
        EXPECT_EQ(Items(100), Entries{"floppy.txt"});
    });
    Script("select DIRUN 100 \"floppy.txt\"\nclick DIRUN 1");
    ExpectResult("a:\\floppy.txt ", "a:");
}

TEST_F(SourceDialogTest, MarkedFilesComeBackAsFullPathsEachFollowedByASpace) {
    Script("select DIRUN 101 \"[src]\"");
    Check([] { EXPECT_EQ(Items(100), (Entries{"main.h", "x.c", "y.c"})); });
    Script("select DIRUN 100 \"x.c\" \"y.c\"\nclick DIRUN 1");
    ExpectResult("c:\\src\\x.c c:\\src\\y.c ", "c:\\src");
}

// A path is the directory, a backslash, the name and a space: "c:" and "autoexec.bat" give
// "c:\autoexec.bat ". Starting from the displayed "c:\" would double the backslash.
TEST_F(SourceDialogTest, FilesMarkedInTheRootTakeOneBackslashAfterTheDrive) {
    MakeFile("c/config.sys");
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 101 \"[..]\"");
    Script("select DIRUN 100 \"autoexec.bat\" \"config.sys\"\nclick DIRUN 1");
    ExpectResult("c:\\autoexec.bat c:\\config.sys ", "c:");
}

TEST_F(SourceDialogTest, AllMarksEveryFileInListOrderAndNoneClearsThem) {
    // y.c is marked before All is clicked, yet comes last in the result: the order is that of the
    // list, not of the marking.
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"y.c\"\nclick DIRUN 106");
    Check([] { EXPECT_EQ(Marked(100), (Entries{"main.h", "x.c", "y.c"})); });
    Script("click DIRUN 1");
    ExpectResult("c:\\src\\main.h c:\\src\\x.c c:\\src\\y.c ", "c:\\src");

    // The second run starts at the root again, so [src] has to be selected once more before the
    // buttons have files to act on.
    Script("select DIRUN 101 \"[src]\"\nclick DIRUN 106\nclick DIRUN 105");
    Check([] { EXPECT_EQ(Marked(100), Entries{}); });
    Script("click DIRUN 1");
    ExpectResult("", "c:\\src");
}

// Leaves the directory and comes back, so the same three names are listed again; marks remembered
// by name or by position would show up here.
TEST_F(SourceDialogTest, EnteringAnotherDirectoryDropsTheMarks) {
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\" \"y.c\"");
    Script("select DIRUN 101 \"[..]\"\nselect DIRUN 101 \"[src]\"");
    Check([] {
        EXPECT_EQ(Items(100), (Entries{"main.h", "x.c", "y.c"}));
        EXPECT_EQ(Marked(100), Entries{});
        EXPECT_EQ(Marked(101), Entries{});
    });
    Script("click DIRUN 1");
    ExpectResult("", "c:\\src");
}

// Cancel and Escape end the dialog with 0 and leave no block, marks made or not.
TEST_F(SourceDialogTest, CancelAndEscapeLeaveNoResultBlocks) {
    const std::pair<const char*, const char*> ways[] = {
        {"Cancel", "select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\"\nclick DIRUN 2"},
        {"Escape", "key press esc"},
    };
    for (const auto& [way, script] : ways) {
        SCOPED_TRACE(way);
        Script(script);
        EXPECT_EQ(RunSourceDialog(), 0);
        EXPECT_EQ(tolvex::FindOpenWindow("DIRUN"), 0);
        ExpectNoBlocks();
        EXPECT_EQ(g_state.resultList, 0);
        EXPECT_EQ(g_state.chosenDirectory, 0);
    }
}

// The directory has 47 characters, so each entry takes 47 + 1 + 11 + 1 = 60 and 400 of them make
// 24000. The result block must hold them all, far beyond what one short path needs.
TEST_F(SourceDialogTest, ManyFilesMarkedInADeepDirectoryAllComeBack) {
    std::string deep = "c/projects/tolvex/source/launch/tests/fixtures";
    std::string dos = "c:\\projects\\tolvex\\source\\launch\\tests\\fixtures";
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        char name[32];
        snprintf(name, sizeof name, "file%03d.txt", i);
        MakeFile(deep + "/" + name);
        expected += dos + "\\" + name + " ";
    }
    // An entry leads down one level at a time, so six selections are needed, each working on the
    // list the one before it filled.
    for (const char* step : {"projects", "tolvex", "source", "launch", "tests", "fixtures"})
        Script(std::string("select DIRUN 101 \"[") + step + "]\"");
    Script("click DIRUN 106\nclick DIRUN 1");
    // Guards the test itself: with shorter names or fewer files it would no longer try a large
    // result.
    ASSERT_GT(expected.size(), 20000u);
    ExpectResult(expected, dos);
}

// A directory is entered only when chosenDirectory can hand it on whole (127
// characters), so the program always starts where the files were marked.
TEST_F(SourceDialogTest, ADirectoryTooLongToHandOnWholeIsNotEntered) {
    std::string outer(120, 'd');  // c:\ and 120: 123 characters
    std::string tooLong(5, 'e');  // 123 + 1 + 5 = 129
    std::string justOver(4, 'g'); // 128
    std::string fits(3, 'f');     // 127
    MakeDirectory("c/" + outer + "/" + tooLong);
    MakeDirectory("c/" + outer + "/" + justOver);
    MakeFile("c/" + outer + "/" + fits + "/last.c");
    std::string outerDos = "c:\\" + outer;
    for (const std::string& name : {tooLong, justOver}) {
        Script("select DIRUN 101 \"[" + outer + "]\"\nselect DIRUN 101 \"[" + name + "]\"");
        Check([outerDos] {
            EXPECT_EQ(Text(104), outerDos);
            // The two drives, "[..]" and the three subdirectories make six. Names too long to
            // enter are still listed; selecting one leaves the text and both lists as they were.
            EXPECT_EQ(Items(101).size(), 6u);
            EXPECT_EQ(Items(100), Entries{});
        });
        Script("click DIRUN 2");
        EXPECT_EQ(RunSourceDialog(), 0);
    }
    std::string fitsDos = outerDos + "\\" + fits;
    // 3 + 120 + 1 + 3 = 127, exactly the limit; one character off and the case would test
    // something else.
    ASSERT_EQ(fitsDos.size(), 127u);
    Script("select DIRUN 101 \"[" + outer + "]\"\nselect DIRUN 101 \"[" + fits + "]\"");
    Check([fitsDos] {
        EXPECT_EQ(Text(104), fitsDos);
        EXPECT_EQ(Items(100), Entries{"last.c"});
    });
    Script("select DIRUN 100 \"last.c\"\nclick DIRUN 1");
    // The limit holds for the directory alone: with "\last.c" the file's path has 134 characters
    // and still comes back whole.
    ExpectResult(fitsDos + "\\last.c ", fitsDos);
}

// Directories named "-a-" or "a:" would read back as the drive a: and lead there instead
// of into themselves; a DOS name holds no colon anyway.
TEST_F(SourceDialogTest, DirectoriesThatWouldReadBackAsADriveAreNotOffered) {
    MakeDirectory("c/-a-");
    MakeDirectory("c/a:");
    MakeDirectory("c/src/x:y");
    // The single "[-a-]" is the drive. A second one, or any entry with a colon, would make the
    // list differ.
    Check([] { EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[dos]", "[src]"})); });
    Script("select DIRUN 101 \"[src]\"");
    Check([] { EXPECT_EQ(Items(101), (Entries{"[-a-]", "[-c-]", "[..]"})); });
    Script("click DIRUN 2");
    EXPECT_EQ(RunSourceDialog(), 0);
}

// Takes every free block handle, then gives back the given number of them.
std::vector<HGLOBAL> TakeHandlesLeaving(size_t free) {
    std::vector<HGLOBAL> taken;
    // Handles run out before memory does with blocks of one byte, and GlobalAlloc then returns 0,
    // which ends the loop.
    while (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1))
        taken.push_back(block);
    // Stops early if fewer were taken than asked for. The caller owns the handles returned and
    // must free them.
    for (; free > 0 && !taken.empty(); --free) {
        GlobalFree(taken.back());
        taken.pop_back();
    }
    return taken;
}

// Counts by taking everything and giving it all back, so the number free is the same afterwards.
size_t FreeHandles() {
    std::vector<HGLOBAL> taken = TakeHandlesLeaving(0);
    for (HGLOBAL block : taken)
        GlobalFree(block);
    return taken.size();
}

// Without memory for its blocks the dialog ends as if cancelled, at once or on OK, and
// keeps nothing of what it could get.
TEST_F(SourceDialogTest, WithoutMemoryForItsBlocksItEndsAsCancelledAndKeepsNothing) {
    // With 0 the first block already fails. With 3 the dialog can get three of its four working
    // blocks and must give those back. No script is queued: it has to end by itself.
    for (size_t free : {0u, 3u}) {
        std::vector<HGLOBAL> taken = TakeHandlesLeaving(free);
        StartInput();
        EXPECT_EQ(RunSourceDialog(), 0) << free;
        ExpectNoBlocks();
        // Counted while the taken handles are still held, so the result is the number left for the
        // dialog; a smaller one means a leak.
        EXPECT_EQ(FreeHandles(), free);
        for (HGLOBAL block : taken)
            GlobalFree(block);
    }
    std::vector<HGLOBAL> taken;
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\"");
    // Runs while the dialog is open and already holds its four blocks, so only the two result
    // blocks made on OK meet the shortage.
    Check([&taken] { taken = TakeHandlesLeaving(1); }); // room for resultList only
    Script("click DIRUN 1");
    EXPECT_EQ(RunSourceDialog(), 0);
    ExpectNoBlocks();
    EXPECT_EQ(g_state.resultList, 0);
    EXPECT_EQ(g_state.chosenDirectory, 0);
    // The one handle left free plus the four working blocks the dialog released; a resultList that
    // was kept would make it 4.
    EXPECT_EQ(FreeHandles(), 5u);
    for (HGLOBAL block : taken)
        GlobalFree(block);
}

TEST_F(SourceDialogTest, ADriveThatCannotBeListedIsKeptWithEmptyLists) {
    // The directory no-medium is never made, so drive b: exists but cannot be listed. The library
    // is started again after the variable is changed, and BUTIN follows as in SetUp.
    setenv("TOLVEX_DRIVES", (DriveSpec() + ";b=" + HostPath("no-medium")).c_str(), 1);
    instance_ = StartFreshLibrary();
    BUTIN(0, 0);
    Script("select DIRUN 101 \"[-b-]\"");
    Check([] {
        EXPECT_EQ(Items(101), Entries{});
        EXPECT_EQ(Items(100), Entries{});
        // The text still shows the old directory although the dialog has moved to the new drive:
        // OK below hands back "b:".
        EXPECT_EQ(Text(104), "c:\\");
    });
    Script("click DIRUN 1");
    ExpectResult("", "b:");
}

} // namespace
