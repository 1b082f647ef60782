// An install into a scratch prefix and the Debian package, each run from where it lies
// with the build folder hidden: the programs, their libraries and the X11 module found
// through relative run paths, the desktop entry, the icon and the man pages.
#include "settings/settings_schema.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string kBuild = TOLVEX_BUILD_DIR;
// The package test's maintainer, on a domain kept for tests.
const std::string kMaintainer = "Tolvex package test <package-test@tolvex.test>";

// The RPATH and RUNPATH entries that readelf -d lists.
std::vector<std::string> RunPaths(const std::string& dynamic) {
    std::vector<std::string> paths;
    std::stringstream lines(dynamic);
    for (std::string line; std::getline(lines, line);) {
        size_t open = line.find("path: [");
        if (line.find("PATH)") != std::string::npos && open != std::string::npos)
            paths.push_back(line.substr(open + 7, line.rfind(']') - open - 7));
    }
    return paths;
}

// The words of a help text that begin with "--".
std::set<std::string> LongOptions(const std::string& help) {
    std::set<std::string> options;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        if (end > at + 2)
            options.insert(help.substr(at, end - at));
    }
    return options;
}

// A page that groff formats for a terminal without a warning and man(1) shows without
// a complaint.
void ExpectPageRendersCleanly(const fs::path& page) {
    ChildResult check = RunShellCommand("groff -man -Tutf8 -ww -z " + ShellQuoted(page.string()));
    EXPECT_EQ(check.status, 0) << page;
    EXPECT_EQ(check.output, "") << page << ": groff warns";
    if (FindOnPath("man").empty())
        return;
    ChildResult shown =
        RunShellCommand("MANWIDTH=80 man -l " + ShellQuoted(page.string()) + " 2>&1 >/dev/null");
    EXPECT_EQ(shown.status, 0) << page;
    EXPECT_EQ(shown.output, "") << page << ": man complains";
}

// Whether the page's source has a line such as ".B usenum", ".BI cmd N" or
// ".BR barx \", \" bary": the key as a word of a bold line, which is how a page names a key
// it describes.
bool PageNamesKey(const std::string& page, const std::string& stem) {
    for (const std::string& line : SplitLines(page)) {
        std::stringstream words(line);
        std::string macro;
        words >> macro;
        if (macro != ".B" && macro != ".BI" && macro != ".BR")
            continue;
        for (std::string word; words >> word;) {
            std::erase_if(word, [](char c) { return c == '"' || c == ','; });
            if (word == stem)
                return true;
        }
    }
    return false;
}

// A key's name without the number of its panel or button: "cmd12" is "cmd".
std::string Stem(const std::string& name) {
    return name.substr(0, name.find_last_not_of("0123456789") + 1);
}

// TOLVEX_PACKAGE_MAINTAINER as the build folder's cache holds it.
std::string CachedMaintainer() {
    const std::string key = "TOLVEX_PACKAGE_MAINTAINER:STRING=";
    for (const std::string& line : SplitLines(ReadFileBytes(kBuild + "/CMakeCache.txt")))
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return "";
}

// The folder of the libraries under the prefix: lib/tolvex, or lib/TRIPLET/tolvex on a
// multiarch system.
std::string PrivateLibraryFolder(const fs::path& prefix) {
    for (const auto& entry : fs::recursive_directory_iterator(prefix / "lib"))
        if (entry.path().filename() == "libtolvex.so")
            return fs::relative(entry.path().parent_path(), prefix).string();
    return "lib/tolvex";
}

// The names a page lists under SEE ALSO.
std::vector<std::string> SeeAlso(const std::string& page) {
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : SplitLines(page)) {
        if (line.rfind(".SH", 0) == 0)
            inside = line.find("SEE ALSO") != std::string::npos;
        else if (inside && line.rfind(".BR ", 0) == 0)
            names.push_back(line.substr(4, line.find(' ', 4) - 4));
    }
    return names;
}

// The programs this build installs: tolvex-ctl where it is built.
std::vector<std::string> Programs() {
    std::vector<std::string> programs = {"tolvex-host", "tolvex-ini", "tolvex-inspect"};
    if (fs::exists(kBuild + "/bin/tolvex-ctl"))
        programs.push_back("tolvex-ctl");
    return programs;
}

// Runs a command in a mount namespace where the build folder is an empty directory, so
// that nothing of it can be loaded; from the root directory, as ctest starts tests inside
// the build folder. Where namespaces cannot be had (no privilege), the
// command runs as it is and the run paths checked elsewhere stand for it.
ChildResult RunWithoutBuildTree(const std::string& command) {
    static bool canHide = RunShellCommand("unshare --mount sh -c " +
                                          ShellQuoted("mount -t tmpfs none " + ShellQuoted(kBuild)))
                              .status == 0;
    if (!canHide)
        return RunShellCommand(command);
    return RunShellCommand("unshare --mount sh -c " +
                           ShellQuoted("mount -t tmpfs none " + ShellQuoted(kBuild) +
                                       " && test ! -e " + ShellQuoted(kBuild + "/bin") +
                                       " && cd / && " + command));
}

// A --help says what the program is in one line under its synopsis, and gives each option
// a line of its own that says what it does.
void ExpectHelpDescribesEachOption(const std::string& program, const std::string& help,
                                   const std::set<std::string>& options) {
    std::vector<std::string> lines = SplitLines(help);
    size_t at = 0;
    while (at < lines.size() &&
           (lines[at].rfind("usage: ", 0) == 0 || lines[at].rfind("       ", 0) == 0))
        ++at;
    ASSERT_LT(at + 1, lines.size()) << program << ": nothing under the synopsis";
    EXPECT_GT(lines[at].size(), 20u) << program << ": no description under the synopsis";
    EXPECT_EQ(lines[at + 1], "") << program << ": the description is longer than a line";
    for (const std::string& option : options) {
        auto described = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            std::stringstream words(line);
            std::string first, second;
            words >> first >> second;
            bool named =
                first == option || (!first.empty() && first.back() == ',' && second == option);
            return named && line.find("  ", line.find(option) + option.size()) != std::string::npos;
        });
        EXPECT_NE(described, lines.end())
            << program << " --help has no line for " << option << ":\n"
            << help;
    }
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override { work_ = MakeTemporaryDirectory("tolvex-install"); }
    void TearDown() override {
        if (!HasFailure())
            RemoveDirectoryTree(work_.string());
    }

    // A first run on the headless display: the notices, then the bar's first panel.
    void ExpectBarRuns(const fs::path& root, const std::string& display) {
        fs::path windir = work_ / ("windows-" + display);
        fs::create_directories(windir);
        WriteFileBytes(
            (work_ / "first.tsc").string(),
            "expect MSGBOX 65535 \"Tolvex.ini Doesn't Exist, Ready To Create\"\n"
            "click MSGBOX 1\nclick MSGBOX 1\nexpect PANBAR 116 \"Unprogrammed panel\"\n");
        ChildResult run = RunWithoutBuildTree(
            "env -u LD_LIBRARY_PATH " + ShellQuoted((root / "bin/tolvex-host").string()) +
            " --display " + display + " --windir " + ShellQuoted(windir.string()) + " --script " +
            ShellQuoted((work_ / "first.tsc").string()));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(ReadFileBytes(windir / "Tolvex.ini").find("usenum=2"), std::string::npos);
    }

    // The X11 module is found beside the installed platform: without a server it is
    // loaded and then says that no server can be reached. Its control socket is the test's
    // own, so that a bar the user runs does not take the start over.
    void ExpectX11ModuleFound(const fs::path& root) {
        const fs::path runtime = work_ / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ChildResult run = RunWithoutBuildTree(
            "env -u DISPLAY -u LD_LIBRARY_PATH -u TOLVEX_SOCKET XDG_RUNTIME_DIR=" +
            ShellQuoted(runtime.string()) + " " + ShellQuoted((root / "bin/tolvex-host").string()) +
            " --display x11 --windir " + ShellQuoted((work_ / "x11").string()));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("cannot open the X display"), std::string::npos) << run.output;
    }

    void ExpectProgramsRun(const fs::path& root) {
        for (const std::string& program : Programs()) {
            ChildResult help =
                RunWithoutBuildTree(ShellQuoted((root / "bin" / program).string()) + " --help");
            EXPECT_NE(help.output.find("usage: " + program), std::string::npos)
                << program << ": " << help.output;
        }
        ExpectBarRuns(root, "headless");
        ExpectX11ModuleFound(root);
    }

    // Neither an error nor a warning; of the notes, none about hardening.
    void ExpectLintianClean(const fs::path& deb) {
        ASSERT_FALSE(FindOnPath("lintian").empty())
            << "lintian is missing; see tools/setup-packages.sh";
        ChildResult lint =
            RunShellCommand("lintian --info --pedantic " + ShellQuoted(deb.string()));
        for (const std::string& line : SplitLines(lint.output)) {
            EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
            EXPECT_EQ(line.find("hardening-"), std::string::npos) << line;
        }
    }

    // Installed into a database of the test's own and removed: nothing is left, not even
    // the "config-files" state that a removal leaves for a package with maintainer scripts
    // or conffiles.
    void ExpectRemovedWithoutATrace(const fs::path& deb) {
        fs::path root = work_ / "dpkg-root";
        fs::path admin = root / "var/lib/dpkg";
        for (const char* folder : {"info", "updates", "triggers"})
            fs::create_directories(admin / folder);
        WriteFileBytes(admin / "status", "");
        const std::string dpkg = "dpkg --root=" + ShellQuoted(root.string()) +
                                 " --force-not-root --force-depends --force-script-chrootless"
                                 " --log=/dev/null ";
        ChildResult install = RunShellCommand(dpkg + "--install " + ShellQuoted(deb.string()));
        ASSERT_EQ(install.status, 0) << install.output;
        EXPECT_TRUE(fs::exists(root / "usr/bin/tolvex-host"));
        ChildResult remove = RunShellCommand(dpkg + "--remove tolvex");
        ASSERT_EQ(remove.status, 0) << remove.output;
        EXPECT_FALSE(fs::exists(root / "usr/bin/tolvex-host"));
        EXPECT_EQ(ReadFileBytes(admin / "status").find("Package: tolvex"), std::string::npos)
            << ReadFileBytes(admin / "status");
    }

    fs::path work_;
};

TEST_F(InstallTest, AnInstallHoldsEverythingAndRunsWithoutTheBuildTree) {
    fs::path prefix = work_ / "pre fix";
    ChildResult install = RunShellCommand("cmake --install " + ShellQuoted(kBuild) +
                                          " --strip --prefix " + ShellQuoted(prefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string libraries = PrivateLibraryFolder(prefix);
    std::vector<std::string> expected = {libraries + "/libtolvex.so",
                                         libraries + "/libtolvex-platform.so",
                                         libraries + "/libtolvex-kernel.so",
                                         libraries + "/libtolvex-x11.so",
                                         "share/applications/tolvex.desktop",
                                         "share/icons/hicolor/scalable/apps/tolvex.svg",
                                         "share/icons/hicolor/48x48/apps/tolvex.png",
                                         "share/doc/tolvex/copyright",
                                         "share/doc/tolvex/changelog.gz"};
    for (const std::string& program : Programs()) {
        expected.push_back("bin/" + program);
        expected.push_back("share/man/man1/" + program + ".1.gz");
    }
    expected.push_back("share/man/man5/tolvex.5.gz");
    for (const std::string& file : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file << " is not installed";
    // The compressed pages are the pages.
    EXPECT_EQ(
        RunShellCommand("gzip -dc " + ShellQuoted((prefix / "share/man/man5/tolvex.5.gz").string()))
            .output,
        ReadFileBytes(fs::path(TOLVEX_SOURCE_DIR) / "man/tolvex.5"));

    // Nothing refers to the build folder, and every run path is relative to its file.
#ifndef TOLVEX_SANITIZED
    ChildResult mentions =
        RunShellCommand("grep -rl " + ShellQuoted(kBuild) + " " + ShellQuoted(prefix.string()));
    EXPECT_EQ(mentions.output, "") << "these installed files name the build folder";
#endif
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_regular_file() || entry.path().string().find("/share/") != std::string::npos)
            continue;
        std::string dynamic =
            RunShellCommand("readelf -d " + ShellQuoted(entry.path().string())).output;
        std::vector<std::string> paths = RunPaths(dynamic);
        EXPECT_EQ(paths.size(), 1u) << entry.path() << " has no run path of its own";
        for (const std::string& path : paths)
            EXPECT_EQ(path.rfind("$ORIGIN", 0), 0u) << entry.path() << ": " << path;
    }
    ExpectProgramsRun(prefix);
}

TEST_F(InstallTest, TheDesktopEntryIconAndManPagesAreValidAndMatchTheHelp) {
    if (FindOnPath("desktop-file-validate").empty() || FindOnPath("groff").empty())
        GTEST_SKIP() << "desktop-file-validate or groff is missing; see tools/setup-packages.sh";
    fs::path source = TOLVEX_SOURCE_DIR;
    ChildResult entry = RunShellCommand("desktop-file-validate " +
                                        ShellQuoted((source / "desktop/tolvex.desktop").string()));
    EXPECT_EQ(entry.status, 0) << entry.output;
    EXPECT_EQ(entry.output, "");
    ChildResult icon = RunShellCommand("identify -format '%w %h' " +
                                       ShellQuoted((source / "desktop/tolvex-48.png").string()));
    if (icon.status == 0) {
        EXPECT_EQ(icon.output, "48 48");
    }
    ExpectPageRendersCleanly(source / "man/tolvex.5");
    for (const char* name :
         {"tolvex-host.1", "tolvex-ctl.1", "tolvex-ini.1", "tolvex-inspect.1", "tolvex.5"}) {
        std::vector<std::string> also = SeeAlso(ReadFileBytes(source / "man" / name));
        EXPECT_FALSE(also.empty()) << name << " has no SEE ALSO";
        std::set<std::string> once(also.begin(), also.end());
        EXPECT_EQ(once.size(), also.size()) << name << " names a page twice under SEE ALSO";
        EXPECT_EQ(once.count(std::string(name).substr(0, std::string(name).rfind('.'))), 0u)
            << name << " names itself under SEE ALSO";
    }
    for (const std::string& program : Programs()) {
        fs::path page = source / "man" / (program + ".1");
        ExpectPageRendersCleanly(page);
        // Every option of the help is described on the page.
        std::string help = RunShellCommand(kBuild + "/bin/" + program + " --help").output;
        std::string text = ReadFileBytes(page);
        for (size_t at; (at = text.find("\\-")) != std::string::npos;)
            text.erase(at, 1);
        std::set<std::string> options = LongOptions(help);
        EXPECT_FALSE(options.empty()) << program << " --help names no option:\n" << help;
        for (const std::string& option : options)
            EXPECT_NE(text.find(option), std::string::npos) << program << ".1 lacks " << option;
        ExpectHelpDescribesEachOption(program, help, options);
    }
}

// Bad usage ends every program with status 2 and one line that names the program.
TEST_F(InstallTest, BadUsageIsStatusTwoWithOneLine) {
    for (const std::string& program : Programs()) {
        ChildResult bad =
            RunShellCommand(kBuild + "/bin/" + program + " --no-such-option 2>&1 >/dev/null");
        EXPECT_EQ(bad.status, 2) << program;
        EXPECT_EQ(SplitLines(bad.output).size(), 1u) << program << ":\n" << bad.output;
        EXPECT_EQ(bad.output.rfind(program + ": ", 0), 0u) << bad.output;
        EXPECT_EQ(RunShellCommand(kBuild + "/bin/" + program + " --help >/dev/null").status, 0)
            << program;
    }
}

// The files, the sections and the keys of a fresh settings file, and those of the desktop
// section, which only the X11 display writes, are each described on the files page.
TEST_F(InstallTest, TheFilesPageDescribesEveryFileSectionAndKey) {
    fs::path windir = work_ / "windows";
    fs::create_directories(windir);
    WriteFileBytes((work_ / "first.tsc").string(), "click MSGBOX 1\nclick MSGBOX 1\n");
    ChildResult run = RunShellCommand(
        ShellQuoted(kBuild + "/bin/tolvex-host") + " --display headless --windir " +
        ShellQuoted(windir.string()) + " --script " + ShellQuoted((work_ / "first.tsc").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    std::string settings = ReadFileBytes(windir / SETTINGS_FILE);
    std::string page = ReadFileBytes(fs::path(TOLVEX_SOURCE_DIR) / "man/tolvex.5");
    std::set<std::string> sections, keys;
    for (const std::string& line : SplitLines(settings)) {
        if (line.rfind("[", 0) == 0)
            sections.insert(Stem(line.substr(1, line.find(']') - 1)));
        else if (line.find('=') != std::string::npos)
            keys.insert(Stem(line.substr(0, line.find('='))));
    }
    ASSERT_FALSE(keys.empty()) << settings;
    sections.insert(DESKTOP_SECTION);
    for (const SettingsKey* key : {&BAR_X_KEY, &BAR_Y_KEY, &BAR_MONITOR_KEY, &ALWAYS_ON_TOP_KEY})
        keys.insert(key->stem);
    for (const char* file : {SETTINGS_FILE, TABLE_FILE, SETTINGS_LOCK_FILE})
        EXPECT_NE(page.find(file), std::string::npos) << "tolvex.5 does not name " << file;
    for (const std::string& section : sections)
        EXPECT_NE(page.find("[" + section), std::string::npos) << "tolvex.5 lacks [" << section;
    for (const std::string& key : keys)
        EXPECT_TRUE(PageNamesKey(page, key)) << "tolvex.5 does not describe the key " << key;
}

TEST_F(InstallTest, AutostartOnWritesAValidEntryAndOffRemovesIt) {
    fs::path prefix = work_ / "odd $dir \"quoted\" 100%";
    ASSERT_EQ(RunShellCommand("cmake --install " + ShellQuoted(kBuild) + " --strip --prefix " +
                              ShellQuoted(prefix.string()))
                  .status,
              0);
    fs::path config = work_ / "config";
    std::string host = "env XDG_CONFIG_HOME=" + ShellQuoted(config.string()) + " " +
                       ShellQuoted((prefix / "bin/tolvex-host").string());
    ChildResult on = RunShellCommand(host + " --autostart on");
    ASSERT_EQ(on.status, 0) << on.output;
    fs::path entry = config / "autostart/tolvex.desktop";
    ASSERT_TRUE(fs::exists(entry)) << on.output;
    EXPECT_NE(on.output.find(entry.string()), std::string::npos) << on.output;
    if (!FindOnPath("desktop-file-validate").empty()) {
        ChildResult valid = RunShellCommand("desktop-file-validate " + ShellQuoted(entry.string()));
        EXPECT_EQ(valid.status, 0) << valid.output << ReadFileBytes(entry);
        EXPECT_EQ(valid.output, "") << ReadFileBytes(entry);
    }
    EXPECT_NE(ReadFileBytes(entry).find("Exec=\"" + work_.string()), std::string::npos)
        << ReadFileBytes(entry);
    EXPECT_NE(
        ReadFileBytes(entry).find(R"(odd \\$dir \\"quoted\\" 100%%/bin/tolvex-host" --bar-only)"),
        std::string::npos)
        << ReadFileBytes(entry);
    // A session skips the entry once the program is gone, without a word on the login.
    EXPECT_NE(
        ReadFileBytes(entry).find("\nTryExec=" + (prefix / "bin/tolvex-host").string() + "\n"),
        std::string::npos)
        << ReadFileBytes(entry);

    EXPECT_EQ(RunShellCommand(host + " --autostart on").status, 0) << "a second on replaces it";
    ChildResult off = RunShellCommand(host + " --autostart off");
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(RunShellCommand(host + " --autostart off").status, 0) << "off with no entry";
    const std::pair<const char*, const char*> refused[] = {
        {" --autostart yes", "on or off"},
        {" --autostart on --no-file-list", "takes no other option"},
        {" --autostart", "needs a value"},
    };
    for (const auto& [arguments, reason] : refused) {
        ChildResult bad = RunShellCommand(host + arguments);
        EXPECT_EQ(bad.status, 2) << arguments;
        EXPECT_NE(bad.output.find(reason), std::string::npos) << arguments << ": " << bad.output;
    }
    EXPECT_FALSE(fs::exists(entry)) << "a refused command wrote the entry";
}

TEST_F(InstallTest, ThePackageNamesItsDependenciesUnpacksAndRuns) {
    if (FindOnPath("cpack").empty() || FindOnPath("dpkg-deb").empty() ||
        FindOnPath("dpkg-shlibdeps").empty())
        GTEST_SKIP() << "cpack or dpkg-dev is missing; see tools/setup-packages.sh";
    fs::path out = work_ / "package";
    // The build's own maintainer is given back when the test ends.
    struct MaintainerRestored {
        std::string value = CachedMaintainer();
        ~MaintainerRestored() {
            RunShellCommand("cmake " + ShellQuoted(kBuild) +
                            " -DTOLVEX_PACKAGE_MAINTAINER=" + ShellQuoted(value) + " >/dev/null");
        }
    } restored;
    ChildResult configure =
        RunShellCommand("cmake " + ShellQuoted(kBuild) +
                        " -DTOLVEX_PACKAGE_MAINTAINER=" + ShellQuoted(kMaintainer) +
                        " && cmake --build " + ShellQuoted(kBuild) + " --target tolvex-compressed");
    ASSERT_EQ(configure.status, 0) << configure.output;
    ChildResult pack = RunShellCommand("cd " + ShellQuoted(kBuild) + " && cpack -G DEB -B " +
                                       ShellQuoted(out.string()));
    ASSERT_EQ(pack.status, 0) << pack.output;
    fs::path deb;
    for (const auto& file : fs::directory_iterator(out))
        if (file.path().extension() == ".deb")
            deb = file.path();
    ASSERT_FALSE(deb.empty()) << pack.output;

    std::string fields = RunShellCommand("dpkg-deb -f " + ShellQuoted(deb.string()) +
                                         " Package Maintainer Depends Description")
                             .output;
    EXPECT_NE(fields.find("Package: tolvex"), std::string::npos) << fields;
    EXPECT_NE(fields.find("Maintainer: " + kMaintainer), std::string::npos) << fields;
    for (const char* library : {"libfltk1.3", "libx11-6", "libxi6", "libxrandr2", "libstdc++6"})
        EXPECT_NE(fields.find(library), std::string::npos) << library << " missing from " << fields;
    // A summary line and a long description under it.
    EXPECT_NE(fields.find("Description: "), std::string::npos);
    EXPECT_NE(fields.find("\n Tolvex is a bar"), std::string::npos) << fields;

    fs::path root = work_ / "unpacked";
    ChildResult unpack = RunShellCommand("dpkg-deb -x " + ShellQuoted(deb.string()) + " " +
                                         ShellQuoted(root.string()));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    EXPECT_TRUE(fs::exists(root / "usr/share/applications/tolvex.desktop"));
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/tolvex-host.1.gz"));
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man5/tolvex.5.gz"));
    EXPECT_NE(RunShellCommand("gzip -dc " +
                              ShellQuoted((root / "usr/share/doc/tolvex/changelog.gz").string()))
                  .output.find("tolvex (0.1.0)"),
              std::string::npos);
    ExpectProgramsRun(root / "usr");
    ExpectLintianClean(deb);
    ExpectRemovedWithoutATrace(deb);
}

} // namespace
