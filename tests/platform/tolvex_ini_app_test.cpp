// tolvex-ini app: a bar button programmed from a desktop entry the test writes, checked key
// by key as the bar would read them; entries that cannot be used change nothing.
#include "test_support.h"
#include "tests/support/host_process.h"

#include <map>

namespace {

using Keys = std::map<std::string, std::string>;

// Panel 1 has one programmed button, with hotkey settings that must outlive a new program, and no
// icon key. Refusals are checked by comparing the whole file with this text.
const char SETTINGS[] =
    "[butsys]\nusenum=2\n[user1]\npanel=Apps\nbutton1=Old\ncmd1=old\narg1=none\n"
    "sarg1=0\nbhotkey1=1\nhotkey1=120\nmodkey1=4\n";

// Runs the real tolvex-ini program against these settings, with a PATH and application directories
// that lie inside the temporary root, so that the programs and entries a test creates decide the
// outcome. Entry and Program set the scene, Ini runs the tool, and Get reads the result back
// through the tool as well.
class TolvexIniApp : public TempWindowsDirectory {
  protected:
    void SetUp() override {
        // Has to come first, as it sets root and windir.
        TempWindowsDirectory::SetUp();
        WriteFileBytes(windir / "Tolvex.ini", SETTINGS);
        fs::create_directories(root / "bin");
        path_ = (root / "bin").string();
        for (const char* program : {"calc", "edit", "top", "notes", "say", "long", "odd"})
            Program(program);
    }
    // Writing the same name again replaces the earlier entry, which the refusal cases rely on.
    std::string Entry(const std::string& name, const std::string& lines) {
        fs::path file = root / (name + ".desktop");
        WriteFileBytes(file, "[Desktop Entry]\nType=Application\n" + lines);
        return file.string();
    }
    // GIO takes only entries whose program is installed.
    void Program(const std::string& name) {
        fs::path file = root / "bin" / name;
        // A name may contain a directory, as "My Calc/run" does.
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, "#!/bin/sh\n");
        fs::permissions(file, fs::perms::owner_all);
    }
    ProgramRun Ini(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(TOLVEX_BIN_DIR) + "/tolvex-ini");
        // Without these directories an application installed on the host could answer to an id,
        // and a UTF-8 locale is needed for names to be cut by characters.
        return RunProgram(args, {{"PATH", path_},
                                 {"XDG_DATA_HOME", (root / "data").string()},
                                 {"XDG_DATA_DIRS", (root / "none").string()},
                                 {"LANG", "C.UTF-8"}});
    }
    std::string Get(const std::string& section, const std::string& key) {
        ProgramRun run = Ini({"get", section, key, "<missing>", "1024"});
        // Drops the line end the tool prints; should there be no output at all, the length wraps
        // round and substr still gives an empty string.
        return run.out.substr(0, run.out.size() - 1);
    }
    void ExpectKeys(int button, const Keys& keys, const std::string& about) {
        // Stem and number make the key: "cmd" and 1 give cmd1.
        for (const auto& [stem, value] : keys)
            EXPECT_EQ(Get("user1", stem + std::to_string(button)), value) << about << ": " << stem;
    }
    // A refusal means status 1, a reason on a single line of error output and a settings file that
    // is unchanged to the byte. Bad use of the command gives status 2 instead.
    void ExpectRefused(const ProgramRun& run, const std::string& reason, const std::string& about) {
        EXPECT_EQ(run.status, 1) << about << ": " << run.err;
        EXPECT_NE(run.err.find(reason), std::string::npos) << about << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), SETTINGS) << about;
    }
    std::string path_;
};

TEST_F(TolvexIniApp, FieldCodesLabelIconAndModeAreWrittenAsSetIniWould) {
    // %c becomes the name, %i becomes --icon and the icon, %k the path of the entry and %% a
    // single percent sign; %U goes, as a button has no files to pass. The ten letters of
    // Calculator are cut to nine for the label.
    std::string calculator = Entry("calc", "Name=Calculator\nIcon=accessories-calculator\n"
                                           "Exec=calc --title %c %i --from %k --share 100%% %U\n");
    ProgramRun run = Ini({"app", "1", "1", calculator});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectKeys(1,
               {{"button", "Calculato"},
                {"cmd", "calc"},
                {"arg", "--title Calculator --icon accessories-calculator --from " + calculator +
                            " --share 100%"},
                {"sarg", "3"},
                {"icon", "accessories-calculator"},
                {"bhotkey", "1"},
                {"hotkey", "120"},
                {"modkey", "4"}},
               "field codes");
    EXPECT_EQ(Get("user1", "panel"), "Apps") << "the rest of the panel stays";

    // A program alone: No Args with the fresh "none" as its arguments; a name of nine
    // characters of two bytes each is cut at characters, not bytes.
    Program("My Calc/run");
    // The path has a blank, so cmd must keep its quotes or the program name would end at "My".
    const std::string run1 = (root / "bin" / "My Calc" / "run").string();
    // Eleven letters are cut to the first nine, which take 18 bytes.
    std::string russian =
        Entry("ru", "Name=Калькулятор\nExec=\"" + run1 + "\" %F\nIcon=/usr/share/icons/calc.svg\n");
    run = Ini({"app", "1", "2", russian});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectKeys(2,
               {{"button", "Калькулят"},
                {"cmd", "\"" + run1 + "\""},
                {"arg", "none"},
                {"sarg", "0"},
                {"icon", "/usr/share/icons/calc.svg"}},
               "non-ASCII name, program with a blank");
    // Arguments with blanks come back as the same words from the bar's command line.
    run = Ini({"app", "1", "3",
               Entry("quoted", "Name=Q\nExec=edit --open \"two words\" 'single q' x\\\\ y\n")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Single quotes and the escaped blank both come back as double quotes. The entry names no
    // icon, so the key is written empty; it is not left out, or Get would answer "<missing>".
    ExpectKeys(3, {{"arg", "--open \"two words\" \"single q\" \"x y\""}, {"icon", ""}}, "quoting");
}

TEST_F(TolvexIniApp, TerminalEntriesStartInTheUsersTerminal) {
    std::string top = Entry("top", "Name=Top\nExec=top -d 2\nTerminal=true\n");
    ProgramRun run = Ini({"app", "1", "1", top});
    // The PATH holds only the programs made in SetUp, so no terminal of the host is found.
    ExpectRefused(run, "Terminal=true", "no terminal installed");

    Program("x-terminal-emulator");
    run = Ini({"app", "1", "1", top});
    ASSERT_EQ(run.status, 0) << run.err;
    // This terminal needs -e before the command; xdg-terminal-exec below takes the command as it
    // is.
    ExpectKeys(1, {{"cmd", "x-terminal-emulator"}, {"arg", "-e top -d 2"}, {"sarg", "3"}},
               "Debian's terminal");
    // Both are installed from here on, so the result also shows which one is preferred.
    Program("xdg-terminal-exec");
    run = Ini({"app", "1", "1", top});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectKeys(1, {{"cmd", "xdg-terminal-exec"}, {"arg", "top -d 2"}, {"sarg", "3"}},
               "xdg-terminal-exec where installed");
}

TEST_F(TolvexIniApp, EntriesTheBarCannotUseAreRefusedWithTheReason) {
    // With 130 characters the arguments exceed the 127 bytes the bar reads.
    std::string longArguments(130, 'a');
    // The programs say, long and odd exist, so those entries fail only for the reason given. The
    // backslashes in the Quote case are undone twice, by C++ and by the entry format, and leave an
    // argument that contains double quotes.
    struct Case {
        std::string lines;
        std::string reason;
    } cases[] = {
        {"Name=Gone\nExec=calc\nTryExec=tolvex-no-such-program\n", "TryExec"},
        {"Name=Missing\nExec=tolvex-no-such-program\n",
         "program tolvex-no-such-program is missing"},
        {"Name=Hidden\nExec=calc\nNoDisplay=true\n", "NoDisplay"},
        {"Name=Removed\nExec=calc\nHidden=true\n", "Hidden"},
        {"Name=Quote\nExec=say \"a \\\\\"quoted\\\\\" word\"\n", "double quote"},
        {"Name=Long\nExec=long " + longArguments + "\n", "at most 127"},
        {"Name=Odd\nExec=odd %z\n", "%z"},
    };
    // The file is compared after each case, so one that wrote something fails under its own lines.
    for (const Case& c : cases)
        ExpectRefused(Ini({"app", "1", "1", Entry("refused", c.lines)}), c.reason, c.lines);
    ExpectRefused(Ini({"app", "1", "1", "tolvex-not-installed"}), "no installed application",
                  "unknown id");
}

TEST_F(TolvexIniApp, AnIdIsFoundAmongTheInstalledApplications) {
    // This is the applications folder under the XDG_DATA_HOME that Ini passes, where ids are
    // looked up.
    fs::create_directories(root / "data" / "applications");
    WriteFileBytes(root / "data" / "applications" / "org.example.Notes.desktop",
                   "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %f\nIcon=notes\n");
    // A panel that has no section yet is written fresh first, as the configuration
    // dialog writes it, so that showing it there later keeps the button.
    ProgramRun run = Ini({"app", "2", "5", "org.example.Notes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("user2", "button5"), "Notes");
    EXPECT_EQ(Get("user2", "cmd5"), "notes");
    EXPECT_EQ(Get("user2", "icon5"), "notes");
    // Button 1 was never programmed, so "Blank" proves that the whole fresh panel was written and
    // not button 5 alone.
    EXPECT_EQ(Get("user2", "button1"), "Blank");
    EXPECT_EQ(Get("user2", "panel"), "Unprogrammed panel");
    // An id may also be given with its .desktop ending.
    EXPECT_EQ(Ini({"app", "1", "6", "org.example.Notes.desktop"}).status, 0);
    EXPECT_EQ(Get("user1", "cmd6"), "notes");

    // Above the panel count: written, and said.
    run = Ini({"app", "7", "1", "org.example.Notes"});
    // The count of 2 hides panel 7 from the user, but that is a warning and not a failure.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("above the panel count 2"), std::string::npos) << run.err;
}

TEST_F(TolvexIniApp, BadUseAndAFileWithoutPanelCountChangeNothing) {
    std::string notes = Entry("notes", "Name=Notes\nExec=notes\n");
    // Panel numbers 0 and 100 and button number 13 are out of range, x is no number, and the last
    // call lacks the entry. Each list needs at least three words, as the message below prints
    // args[2].
    for (const std::vector<std::string>& args : {std::vector<std::string>{"app", "0", "1", notes},
                                                 {"app", "100", "1", notes},
                                                 {"app", "1", "13", notes},
                                                 {"app", "1", "x", notes},
                                                 {"app", "1", "1"}}) {
        ProgramRun run = Ini(args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), SETTINGS);
    }
    // The bar's first start would write fresh panels over the button.
    WriteFileBytes(windir / "Tolvex.ini", "[user1]\npanel=x\n");
    ProgramRun run = Ini({"app", "1", "1", notes});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usenum"), std::string::npos) << run.err;
    // The entry itself is good; the missing count alone stops the write.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[user1]\npanel=x\n");
}

TEST_F(TolvexIniApp, SetSaysWhenTheBarReadsOnlyPartOfAValue) {
    // The value is written and the status is 0; the message only warns that 127 of the 130 bytes
    // will be read.
    ProgramRun run = Ini({"set", "user1", "cmd1", std::string(130, 'p')});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("only the first 127 bytes of [user1] cmd1"), std::string::npos)
        << run.err;
    run = Ini({"set", "user1", "button1", "Калькулятор"});
    EXPECT_NE(run.err.find("first 9 characters"), std::string::npos) << run.err;
    // Nine letters of two bytes each give 18 bytes and no warning, so the label's limit counts
    // characters, unlike the byte limit of cmd1.
    run = Ini({"set", "user1", "button1", "Калькулят"});
    EXPECT_EQ(run.err, "") << "nine characters fit";
    EXPECT_EQ(Get("user1", "button1"), "Калькулят");
}

} // namespace
