// tolvex-ini: reads and changes a Tolvex settings file through the platform's own profile
// code, so that a change made while the bar runs is safe and seen at its next input.
#include "platform/kernel/messages.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/settings_folder.h"
#include "platform/win16.h"
#include "settings/settings_schema.h"
#include "tools/command_line/command_line.h"
#include "tools/tolvex-ini/desktop_lines.h"
#include "tools/tolvex-ini/long_values.h"
#include "tools/tolvex-ini/program_from_app.h"
#include "tools/tolvex-ini/tell_the_bar.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kBadUse = 2;
constexpr const char* kOperands = "COMMAND [ARGUMENT...]";
constexpr const char* kAbout = "Read and change a Tolvex settings file, safely while the bar runs.";
// Each command and what it does, for the help.
constexpr const char* kCommands =
    "  get SECTION KEY [DEFAULT [SIZE]]  print a value, or DEFAULT where none is\n"
    "  set SECTION KEY VALUE             write a value; a running bar takes it\n"
    "  sections                          print the names of the sections\n"
    "  keys SECTION                      print the keys of a section\n"
    "  app PANEL BUTTON ID|FILE.desktop  program a button from an application\n"
    "  bindings DESKTOP                  print the lines that bind the hotkeys there\n";

// Ends the program with status 2 for bad usage and file errors alike. Callers rely on it not
// returning and go on as if their check had passed.
[[noreturn]] void Fail(const std::string& message) {
    tolvex::Warn("%s", message.c_str());
    // Not exit(): its flush would try a failed write once more after we said it failed.
    std::fflush(stdout);
    // _Exit runs no exit handlers and writes out no buffers, so output printed earlier has to be
    // flushed by hand first.
    std::_Exit(kBadUse);
}

struct Request {
    std::string file = SETTINGS_FILE;
    std::string command;
    std::vector<std::string> args;
};

// A path given on the command line is the user's: relative to the current directory.
std::string ProfileName(const std::string& path) {
    // A colon in second place marks a drive, as in "C:\X.INI"; such a name is kept as it is, like
    // one that starts with a slash.
    bool dos = path.size() >= 2 && path[1] == ':';
    if (dos || path.empty() || path[0] == '/')
        return path;
    // From /home/u/x, "../a.ini" becomes "/home/u/a.ini". The dots are resolved in the text alone,
    // so the file need not exist.
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Declared ahead because the table's help callback calls it, while it builds a table itself. That
// does not recurse, since the callback runs only when --help is parsed.
std::string Usage();

// The callbacks write through the reference, so r must outlive the table.
command_line::Table OptionTable(Request& r) {
    return {
        {.name = "--file",
         .value = "PATH",
         .help = "the settings file (default: " SETTINGS_FILE " of the Windows folder)",
         .take = [&r](const std::string& v) { r.file = ProfileName(v); }},
        {.name = "--help",
         .alias = "-h",
         .shown = command_line::Shown::Hidden,
         .help = "print this help and exit",
         .take =
             [](const std::string&) {
                 std::fputs(Usage().c_str(), stdout);
                 // Unlike in Fail, a normal exit is wanted: it flushes the help text.
                 std::exit(0);
             }},
    };
}

std::string Usage() {
    Request unused;
    return command_line::Help("tolvex-ini", OptionTable(unused), kAbout, kOperands, kCommands);
}

// After an error: where the usage is.
std::string UsageLine() {
    return "see tolvex-ini --help";
}

Request Parse(int argc, char** argv) {
    Request request;
    std::vector<std::string> words;
    std::string why;
    // Parsing stops at the first plain word, so --file must come before the command. In "get
    // --file x" both later words become arguments of get.
    if (!command_line::Parse(OptionTable(request), std::vector<std::string>(argv + 1, argv + argc),
                             &why, &words))
        Fail(why + "; " + UsageLine());
    if (words.empty())
        Fail("no command; " + UsageLine());
    // "get A B" gives the command "get" and the arguments A and B.
    request.command = words[0];
    request.args.assign(words.begin() + 1, words.end());
    return request;
}

// Both bounds are included. This has to come before a command indexes its arguments, which are
// read without a further check.
void NeedArgs(const Request& r, size_t least, size_t most) {
    if (r.args.size() < least || r.args.size() > most)
        Fail("wrong number of arguments for " + r.command + "; " + UsageLine());
}

// An empty problem means that the file can be read. Checking first keeps an unreadable file from
// looking like one without the key or section.
void MustRead(const Request& r) {
    std::string problem = tolvex::ProfileReadProblem(r.file);
    if (!problem.empty())
        Fail(problem);
}

int Size(const std::string& text) {
    char* end = nullptr;
    long size = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as "12x" leaves end short of the terminating null. A number too large for
    // long comes back as the largest or smallest long, and the range check refuses it.
    if (text.empty() || *end || size < 1 || size > 65535)
        Fail("SIZE must be a number from 1 to 65535, not \"" + text + "\"");
    return int(size);
}

int Get(const Request& r) {
    NeedArgs(r, 2, 4);
    // As in the Windows call, the size counts the terminating null: a SIZE of 5 prints at most 4
    // bytes of the value.
    int size = r.args.size() == 4 ? Size(r.args[3]) : 256;
    MustRead(r);
    std::string buffer(size_t(size), '\0');
    const char* fallback = r.args.size() >= 3 ? r.args[2].c_str() : "";
    int length = GetPrivateProfileString(r.args[0].c_str(), r.args[1].c_str(), fallback,
                                         buffer.data(), size, r.file.c_str());
    // The returned length bounds what is printed.
    std::printf("%.*s\n", length, buffer.c_str());
    return 0;
}

int Set(const Request& r) {
    NeedArgs(r, 3, 3);
    // A break inside the value would split it into two lines of the file, so it is refused before
    // the profile is touched.
    if (r.args[2].find_first_of("\r\n") != std::string::npos)
        Fail("VALUE holds a line break; a setting is one line");
    MustRead(r);
    // Asked before the change is made, so that a file that cannot be written is reported with its
    // reason.
    std::string problem = tolvex::ProfileWriteProblem(tolvex::CachedProfileFor(r.file.c_str()));
    if (!problem.empty())
        Fail(problem);
    if (!WritePrivateProfileString(r.args[0].c_str(), r.args[1].c_str(), r.args[2].c_str(),
                                   r.file.c_str()))
        Fail("cannot write [" + r.args[0] + "] " + r.args[1] +
             ": the name holds a line break, \"=\", \"]\" or outer blanks");
    std::string error;
    // The write above is not taken as done until this flush succeeds. Only then is the bar told,
    // so it is not sent to look for a change that failed to reach the file.
    if (!tolvex::FlushProfile(r.file, &error))
        Fail(error);
    // The value has been stored in full by now; the note is only a warning, and the status stays
    // 0.
    std::string note = LongValueNote(r.args[0], r.args[1], r.args[2]);
    if (!note.empty())
        tolvex::Warn("%s", note.c_str());
    TellTheBar(r.file, r.args[0], r.args[1]);
    return 0;
}

// An empty list prints nothing and still succeeds.
int List(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}

// A folder that others may change is refused before anything is read from it.
void MustTrustTheFolder(const Request& r) {
    // The name may be in DOS form, so it is turned into a host path before its folder is taken.
    std::string why;
    if (!tolvex::SettingsFolderIsSafe(tolvex::FolderOf(tolvex::ProfileHostPath(r.file)), &why))
        Fail(why);
}

} // namespace

int main(int argc, char** argv) {
    tolvex::SetProgramName("tolvex-ini");
    Request r = Parse(argc, argv);
    // This needs the parsed --file to know the folder, and it comes before the command is looked
    // at, so it holds for every command.
    MustTrustTheFolder(r);
    if (r.command == "get")
        return Get(r);
    if (r.command == "set")
        return Set(r);
    if (r.command == "sections") {
        NeedArgs(r, 0, 0);
        MustRead(r);
        return List(tolvex::ProfileSections(r.file));
    }
    // The hotkeys of the bar's own settings file, as tolvex-ctl bindings gives them.
    if (r.command == "bindings") {
        NeedArgs(r, 1, 1);
        // The lines are built without being given a file name, so another file could not be
        // honoured. Even the default's bare name after --file is refused, because ProfileName has
        // made it absolute.
        if (r.file != SETTINGS_FILE)
            Fail("bindings reads the bar's own settings file; --file does not go with it");
        return PrintDesktopBindingLines(r.args[0]);
    }
    if (r.command == "keys") {
        NeedArgs(r, 1, 1);
        MustRead(r);
        return List(tolvex::ProfileKeys(r.file, r.args[0]));
    }
    if (r.command == "app") {
        NeedArgs(r, 3, 3);
        // The panel and button go on as text; ProgramFromApp checks their ranges and says what is
        // wrong with them.
        int status = ProgramFromApp(r.file, r.args[0], r.args[1], r.args[2]);
        std::fflush(stdout);
        std::_Exit(status); // the profile is flushed, or its write failed and was said
    }
    // Fail does not return, so main needs no status after it.
    Fail("unknown command \"" + r.command + "\"; " + UsageLine());
}
