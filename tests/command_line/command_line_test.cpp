// One table per program: what it takes from a command line, what it refuses and why, and
// the usage text it writes.
#include "tools/command_line/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using command_line::Shown;

// What a table took, as "name=value" words in order.
struct Taken {
    std::vector<std::string> words;
    // The "=" is added even for an option without a value, so --help is recorded as "help=". The
    // handler keeps this object's address and the name pointer, so both must outlive the table.
    std::function<void(const std::string&)> As(const char* name) {
        return [this, name](const std::string& value) { words.push_back(name + ("=" + value)); };
    }
};

// The entries are chosen to differ: --drives may be empty, --display and --autostart have fixed
// choices, and the three with a help text are the ones OptionList prints.
command_line::Table HostLike(Taken& t) {
    return {
        {.name = "--script", .value = "FILE|-", .take = t.As("script")},
        {.name = "--no-file-list", .take = t.As("no-file-list")},
        {.name = "--dir", .value = "DOSDIR", .take = t.As("dir")},
        {.name = "--windir", .value = "DIR", .take = t.As("windir")},
        {.name = "--drives", .value = "MAP", .mayBeEmpty = true, .take = t.As("drives")},
        {.name = "--exec-log", .value = "FILE", .take = t.As("exec-log")},
        {.name = "--display",
         .value = "NAME",
         .choices = {"headless", "x11"},
         .help = "the display",
         .take = t.As("display")},
        {.name = "--socket", .value = "PATH", .help = "the socket", .take = t.As("socket")},
        {.name = "--autostart",
         .value = "on|off",
         .choices = {"on", "off"},
         .shown = Shown::Alone,
         .take = t.As("autostart")},
        {.name = "--help",
         .alias = "-h",
         .shown = Shown::Hidden,
         .help = "print this help",
         .take = t.As("help")},
    };
}

// An empty why means that the arguments must parse; the words taken are compared only in that
// case.
struct ParseCase {
    std::vector<std::string> arguments;
    std::vector<std::string> taken; // when it parses
    std::string why;                // when it does not
};

TEST(CommandLine, TakesOptionsInOrderAndNamesTheFirstBadWord) {
    // "stray" is named although --frob after it is wrong too, because the first bad word wins.
    // --autostart refuses --no-file-list on either side of it but accepts --help.
    const ParseCase cases[] = {
        {{}, {}, ""},
        {{"--dir", "c:\\src", "--no-file-list"}, {"dir=c:\\src", "no-file-list="}, ""},
        {{"--dir=c:\\a=b"}, {"dir=c:\\a=b"}, ""}, // the first "=" splits
        {{"--script", "-"}, {"script=-"}, ""},    // a value may look like an option
        {{"--script", "--dir"}, {"script=--dir"}, ""},
        {{"--drives", ""}, {"drives="}, ""}, // empty where the option allows
        {{"--drives="}, {"drives="}, ""},
        {{"-h"}, {"help="}, ""}, // the alias
        {{"--autostart", "off", "--help"}, {"autostart=off", "help="}, ""},
        {{"--display", "x11", "--display=headless"}, {"display=x11", "display=headless"}, ""},
        {{"--dir"}, {}, "--dir needs a value"},
        {{"--dir="}, {}, "--dir needs a value"},
        {{"--dir", ""}, {}, "--dir needs a value"},
        {{"--frobnicate"}, {}, "unknown option --frobnicate"},
        {{"--frob=1"}, {}, "unknown option --frob"},
        {{"-"}, {}, "unknown option -"},
        {{"--dir", "x", "stray", "--frob"}, {}, "unexpected argument stray"},
        {{"--no-file-list=1"}, {}, "--no-file-list takes no value"},
        {{"-h=1"}, {}, "unknown option -h=1"}, // only a long option takes "="
        {{"--display", "vga"}, {}, "--display must be headless or x11, not vga"},
        {{"--autostart", "yes"}, {}, "--autostart must be on or off, not yes"},
        {{"--autostart", "on", "--no-file-list"}, {}, "--autostart takes no other option"},
        {{"--no-file-list", "--autostart", "on"}, {}, "--autostart takes no other option"},
    };
    for (const ParseCase& c : cases) {
        // A new Taken for each case keeps the words of one command line out of the next.
        Taken taken;
        std::string why;
        bool parsed = command_line::Parse(HostLike(taken), c.arguments, &why);
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(parsed, c.why.empty()) << shown << ": " << why;
        EXPECT_EQ(why, c.why) << shown;
        // What the handlers received before an error was found is left open here, so a caller
        // should not rely on it.
        if (parsed) {
            EXPECT_EQ(taken.words, c.taken) << shown;
        }
    }
}

TEST(CommandLine, TheFirstWordThatIsNoOptionStartsTheOperands) {
    Taken taken;
    // The vector starts with an old word to show that Parse replaces its contents and does not
    // append to them.
    std::vector<std::string> operands{"left over"};
    std::string why;
    ASSERT_TRUE(command_line::Parse(HostLike(taken), {"--socket", "s", "press", "--dir", "1"}, &why,
                                    &operands));
    // Once "press" has started the operands, "--dir" and "1" are passed on untouched, although
    // --dir is in the table. Without the operands argument such a word is an error, like "stray"
    // above.
    EXPECT_EQ(taken.words, std::vector<std::string>{"socket=s"});
    EXPECT_EQ(operands, (std::vector<std::string>{"press", "--dir", "1"}));
    // A command line without operands must also clear the three words left by the call before.
    ASSERT_TRUE(command_line::Parse(HostLike(taken), {"--no-file-list"}, &why, &operands));
    EXPECT_TRUE(operands.empty());
}

TEST(CommandLine, TheSynopsisWrapsBetweenOptionsAndShowsEachForm) {
    Taken taken;
    // Wrapped lines are indented by 19 columns, the length of "usage: tolvex-host ". Fixed choices
    // replace the value's name, so --display shows headless|x11. Shown::Alone gives --autostart a
    // usage line of its own, and Shown::Hidden keeps --help out.
    EXPECT_EQ(command_line::Synopsis("tolvex-host", HostLike(taken)),
              "usage: tolvex-host [--script FILE|-] [--no-file-list] [--dir DOSDIR]\n"
              "                   [--windir DIR] [--drives MAP] [--exec-log FILE]\n"
              "                   [--display headless|x11] [--socket PATH]\n"
              "       tolvex-host --autostart on|off\n");
    // Alternative puts --ini after a bar in the brackets of the option before it, and Joined adds
    // --table to that same alternative. The result is one group: either --windir, or --ini
    // together with --table.
    const command_line::Table files = {
        {.name = "--wide"},
        {.name = "--windir", .value = "DIR"},
        {.name = "--ini", .value = "FILE", .shown = Shown::Alternative},
        {.name = "--table", .value = "FILE", .shown = Shown::Joined},
    };
    EXPECT_EQ(command_line::Synopsis("inspect", files, "COMMAND [ARGUMENT...]"),
              "usage: inspect [--wide] [--windir DIR | --ini FILE --table FILE] COMMAND "
              "[ARGUMENT...]\n");
    // Options without a help text are left out, and here --display shows its value's name, not its
    // choices. The help texts start after 19 columns: "  --display NAME" takes 16 and gets three
    // spaces.
    EXPECT_EQ(command_line::OptionList(HostLike(taken)), "  --display NAME   the display\n"
                                                         "  --socket PATH    the socket\n"
                                                         "  -h, --help       print this help\n");
}

TEST(CommandLine, TheHelpListsCommandsOnlyWhereTheProgramHasThem) {
    // The single short option is padded to the same 19 columns as in the longer list above, so the
    // column does not follow the longest entry.
    const command_line::Table table = {{.name = "--wide", .help = "in full"}};
    EXPECT_EQ(command_line::Help("ini", table, "Edit.", "COMMAND"),
              "usage: ini [--wide] COMMAND\nEdit.\n\nOptions:\n  --wide           in full\n");
    // The command list is inserted as given, with its own indent and line break, between the
    // description and the options.
    EXPECT_EQ(command_line::Help("ini", table, "Edit.", "COMMAND", "  get  print\n"),
              "usage: ini [--wide] COMMAND\nEdit.\n\nCommands:\n  get  print\n\n"
              "Options:\n  --wide           in full\n");
}

} // namespace
