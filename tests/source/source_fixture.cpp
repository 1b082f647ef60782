/*
 * Gives each test real directories that stand for the drives, names them to the library through
 * environment variables, and starts a fresh library on them. A test then makes its files and
 * queues its input, and RunSourceDialog plays that input against the modal dialog. While it is
 * open, the readers look up its controls by id; once it has ended, its results are read from
 * global blocks, and those of a started program from files in the sandbox. TearDown undoes the
 * setup for the whole process, so that no test sees the directory or variables of another.
 */
#include "tests/source/source_fixture.h"

#include "platform/user/reset.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

tolvex::WindowView ControlView(int id) {
    HWND dialog = tolvex::FindOpenWindow("DIRUN");
    EXPECT_NE(dialog, 0) << "DIRUN is not open";
    auto view = tolvex::ViewWindow(GetDlgItem(dialog, id));
    EXPECT_TRUE(view) << "DIRUN has no control " << id;
    // An empty view lets the check go on and fail normally instead of reading through an empty
    // optional.
    return view ? *view : tolvex::WindowView{};
}

} // namespace

void SourceTest::SetUp() {
    directory_ = std::make_unique<TemporaryWindowsDirectory>("tolvex-source", "win");
    root_ = directory_->Root();
    startDirectory_ = fs::current_path().string();
    MakeDirectory("c");
    MakeDirectory("a");
    setenv("TOLVEX_DRIVES", DriveSpec().c_str(), 1);
    setenv("TOLVEX_EXEC_LOG", HostPath("exec.log").c_str(), 1);
    instance_ = StartFreshLibrary();
    // Windows reports a failed library load as a value below 32. A fatal failure here skips the
    // test body, but TearDown still runs.
    ASSERT_GE(instance_, 32);
    BUTIN(0, 0);
}

void SourceTest::TearDown() {
    // A launch makes the chosen directory current for the whole process.
    fs::current_path(startDirectory_);
    ForgetLibrary();
    unsetenv("TOLVEX_DRIVES");
    unsetenv("TOLVEX_EXEC_LOG");
    directory_.reset();
}

std::string SourceTest::HostPath(const std::string& relative) const {
    return root_ + "/" + relative;
}

void SourceTest::MakeDirectory(const std::string& relative) const {
    fs::create_directories(HostPath(relative));
}

void SourceTest::MakeFile(const std::string& relative, const std::string& text) const {
    WriteFileBytes(HostPath(relative), text);
}

std::string SourceTest::DriveSpec() const {
    return "c=" + HostPath("c") + ";a=" + HostPath("a");
}

int SourceTest::RunSourceDialog() {
    StartInput();
    // The dialog procedure is looked up by its exported name, so the export is tested along with
    // it.
    DLGPROC proc = (DLGPROC)GetProcAddress(instance_, "DirRunDlg");
    EXPECT_NE(proc, nullptr);
    return DialogBox(instance_, "DIRUN", 0, proc);
}

std::string SourceTest::Text(int id) {
    return ControlView(id).text;
}

std::vector<std::string> SourceTest::Items(int id) {
    std::vector<std::string> items;
    for (const auto& item : ControlView(id).items)
        items.push_back(item.first);
    return items;
}

std::vector<std::string> SourceTest::Marked(int id) {
    std::vector<std::string> marked;
    for (const auto& item : ControlView(id).items)
        if (item.second)
            marked.push_back(item.first);
    return marked;
}

std::string SourceTest::TakeBlockText(HGLOBAL& block) {
    EXPECT_NE(block, 0);
    if (!block)
        return "<no block>";
    // The text is copied up to its first zero byte before the block is unlocked and freed; the
    // pointer is no good after that.
    std::string text = static_cast<const char*>(GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    block = 0;
    return text;
}

void SourceTest::MakeReportProgram() const {
    // The report is written to ran.tmp and then renamed, so ran.txt appears only when complete and
    // WaitForReport cannot read half of it. One line per argument shows a name with blanks as a
    // single argument.
    MakeFile("c/bin/report", "#!/bin/sh\n"
                             "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                 HostPath("ran.tmp") + "' && mv '" + HostPath("ran.tmp") + "' '" +
                                 HostPath("ran.txt") + "'\n");
    fs::permissions(HostPath("c/bin/report"), fs::perms::owner_all);
}

std::vector<std::string> SourceTest::WaitForReport() const {
    WaitUntilTrue([this] { return fs::exists(HostPath("ran.txt")); }, 10);
    EXPECT_TRUE(fs::exists(HostPath("ran.txt"))) << "the started program never ran";
    return SplitLines(ReadFileBytes(HostPath("ran.txt")));
}

std::vector<std::string> SourceTest::ExecLog() const {
    return SplitLines(ReadFileBytes(HostPath("exec.log")));
}
