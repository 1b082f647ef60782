/*
 * Turns a desktop entry into the values to write for a button. OpenEntry gets the entry from GIO
 * or explains why it could not; ProgramFromDesktopEntry then turns away hidden and menu-less
 * entries and collects the facts for the field codes. FromInfo expands Exec, adds a terminal where
 * one is wanted, writes the words as command line text and measures the result. Each step that
 * fails leaves its reason in the refusal text and ends the conversion.
 */
#include "platform/apps/desktop_entry.h"

#include "platform/apps/command_words.h"
#include "platform/apps/exec_field_codes.h"
#include "platform/win16.h"

#include <gio/gdesktopappinfo.h>

#include <memory>
#include <vector>

namespace tolvex::apps {
namespace {

// unique_ptr does not call its deleter for a null pointer, so a GLib call that returns no string
// needs no special case.
struct GFreer {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreer>;

struct ObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

struct KeyFileFree {
    void operator()(GKeyFile* p) const { g_key_file_free(p); }
};

// Copies the text, so a GText temporary in the same expression may free the original once the
// expression ends. Null becomes an empty string, which the callers treat as a key that is not set.
std::string Text(const char* text) {
    return text ? text : "";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string EntryId(const std::string& id) {
    return EndsWith(id, ".desktop") ? id : id + ".desktop";
}

bool Exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The file an application id names, in the folders GIO looks in: the user's first.
std::string FileOfId(const std::string& id) {
    std::vector<std::string> folders = {Text(g_get_user_data_dir())};
    for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders.push_back(*dir);
    for (const std::string& folder : folders) {
        std::string path = folder + "/applications/" + id;
        if (Exists(path))
            return path;
    }
    return "";
}

// A name with a slash is tested as a file; a bare name is searched for in PATH, as a shell would
// do.
bool Installed(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return g_file_test(program.c_str(), G_FILE_TEST_IS_EXECUTABLE);
    return GText(g_find_program_in_path(program.c_str())) != nullptr;
}

// Why GIO would not read an entry that is there.
std::string WhyUnreadable(const std::string& name, const std::string& path) {
    // Reads the file again with the plain key file parser, because GIO's null result carries no
    // reason. The tests run from the file itself to its program, and the first that fails gives
    // the message.
    std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error)) {
        std::string why = name + " cannot be read: " + Text(error->message);
        g_error_free(error);
        return why;
    }
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    std::string type = Text(GText(g_key_file_get_string(file.get(), group, "Type", nullptr)).get());
    if (type != "Application")
        return name + " is not an application (Type=" + type + ")";
    std::string tryExec =
        Text(GText(g_key_file_get_string(file.get(), group, "TryExec", nullptr)).get());
    if (!tryExec.empty() && !Installed(tryExec))
        return name + " is not installed: its TryExec program " + tryExec + " is missing";
    std::string exec = Text(GText(g_key_file_get_string(file.get(), group, "Exec", nullptr)).get());
    if (exec.empty())
        return name + " has no Exec line";
    int count = 0;
    char** words = nullptr;
    std::string program;
    // An Exec that cannot be split leaves program empty, which skips the next test and ends in the
    // general message. A successful split has at least one word, so words[0] exists.
    if (g_shell_parse_argv(exec.c_str(), &count, &words, nullptr)) {
        program = words[0];
        g_strfreev(words);
    }
    if (!program.empty() && !Installed(program))
        return name + " is not installed: its program " + program + " is missing";
    return name + " is not a desktop entry GIO can read";
}

// The slash alone decides between path and id: editor.desktop is looked up as an id,
// ./editor.desktop is opened as a file. A null result comes with *refusal filled in.
AppInfo OpenEntry(const std::string& idOrPath, std::string* refusal) {
    if (idOrPath.find('/') != std::string::npos) {
        if (!Exists(idOrPath)) {
            *refusal = "no desktop entry file " + idOrPath;
            return nullptr;
        }
        AppInfo info(g_desktop_app_info_new_from_filename(idOrPath.c_str()));
        if (!info)
            *refusal = WhyUnreadable(idOrPath, idOrPath);
        return info;
    }
    const std::string id = EntryId(idOrPath);
    AppInfo info(g_desktop_app_info_new(id.c_str()));
    if (!info) {
        std::string path = FileOfId(id);
        *refusal =
            path.empty() ? "no installed application has the id " + id : WhyUnreadable(id, path);
    }
    return info;
}

// A program that wants a terminal starts in the user's: xdg-terminal-exec chooses it where
// installed, else Debian's x-terminal-emulator.
bool InTerminal(std::vector<std::string>& words, std::string* refusal) {
    if (Installed("xdg-terminal-exec")) {
        // The terminal becomes the button's program and the application its argument: htop turns
        // into x-terminal-emulator -e htop in the second case, where -e introduces the command.
        // Inserting at the front keeps the application's own arguments behind it.
        words.insert(words.begin(), "xdg-terminal-exec");
        return true;
    }
    if (Installed("x-terminal-emulator")) {
        words.insert(words.begin(), {"x-terminal-emulator", "-e"});
        return true;
    }
    *refusal = "it runs in a terminal (Terminal=true), and neither xdg-terminal-exec nor "
               "x-terminal-emulator is installed";
    return false;
}

// Counts with AnsiNext rather than by bytes, so that a multi-byte character is not split at the
// cut. A shorter text is returned whole.
std::string FirstCharacters(const std::string& text, int characters) {
    const char* end = text.c_str();
    for (int i = 0; i < characters && *end; ++i)
        end = AnsiNext(end);
    return text.substr(0, size_t(end - text.c_str()));
}

// A line break would make a key of its own: the label is kept on one line, without the
// blanks at its end that a read would drop.
std::string OneLine(std::string text) {
    // Each break character becomes a blank of its own, so a CR LF pair inside the text leaves two.
    // Trimming comes second, because a break at the end has turned into a blank by then.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// Measures bytes of the finished command line text, so added quotes count too. A text of exactly
// kCommandBytes still fits.
bool Fits(const std::string& what, const std::string& text, std::string* refusal) {
    if (text.size() <= kCommandBytes)
        return true;
    *refusal = "its " + what + " is " + std::to_string(text.size()) +
               " bytes long; the bar reads at most " + std::to_string(kCommandBytes);
    return false;
}

std::optional<ButtonProgram> FromInfo(GDesktopAppInfo* info, const EntryFacts& facts,
                                      std::string* refusal) {
    // On success the list has a non-empty first word, which front() and begin() + 1 below rely on.
    // An entry without Exec passes an empty string and is refused here.
    std::optional<std::vector<std::string>> words =
        ExecWords(Text(GText(g_desktop_app_info_get_string(info, "Exec")).get()), facts, refusal);
    if (!words)
        return std::nullopt;
    // Comes before the words are written and measured, so that the terminal's words are included
    // in both length limits.
    if (g_desktop_app_info_get_boolean(info, "Terminal") && !InTerminal(*words, refusal))
        return std::nullopt;
    std::string refused;
    std::optional<std::string> program = CommandWord(words->front());
    std::optional<std::string> arguments =
        CommandWords(std::vector<std::string>(words->begin() + 1, words->end()), &refused);
    if (!program || !arguments) {
        *refusal = "its command holds a double quote or a control character, which the bar's "
                   "command line cannot carry";
        return std::nullopt;
    }
    if (!Fits("program", *program, refusal) || !Fits("fixed arguments", *arguments, refusal))
        return std::nullopt;
    ButtonProgram button;
    button.label = OneLine(FirstCharacters(facts.name, LABEL_CHARACTERS));
    button.program = *program;
    // Compares the written text, not the word count: a single empty argument is written as "" and
    // so still gives FIXED_ARGS. With no arguments the key gets its fresh text instead of an empty
    // value.
    button.mode = arguments->empty() ? NO_ARGS : FIXED_ARGS;
    button.arguments = arguments->empty() ? ARGUMENTS_KEY.fresh : *arguments;
    // An icon name with a line break would spill into a further line of the settings file; the
    // button is then made without an icon rather than refused.
    if (facts.icon.find_first_of("\r\n") == std::string::npos)
        button.icon = facts.icon;
    return button;
}

} // namespace

bool IsDesktopEntryPath(const std::string& path) {
    return EndsWith(path, ".desktop");
}

std::optional<ButtonProgram> ProgramFromDesktopEntry(const std::string& idOrPath,
                                                     std::string* refusal) {
    AppInfo info = OpenEntry(idOrPath, refusal);
    if (!info)
        return std::nullopt;
    std::string name = idOrPath;
    if (g_desktop_app_info_get_is_hidden(info.get())) {
        *refusal = name + " is removed (Hidden=true)";
        return std::nullopt;
    }
    if (g_desktop_app_info_get_nodisplay(info.get())) {
        *refusal = name + " is not for menus (NoDisplay=true)";
        return std::nullopt;
    }
    // The name and the file name belong to info and are just copied, while the Icon string is a
    // new allocation that GText has to free.
    EntryFacts facts{Text(g_app_info_get_name(G_APP_INFO(info.get()))),
                     Text(GText(g_desktop_app_info_get_string(info.get(), "Icon")).get()),
                     Text(g_desktop_app_info_get_filename(info.get()))};
    // Reasons from FromInfo begin with "its" and need the entry's name in front; those from
    // OpenEntry already hold the name or id, so they go straight to *refusal.
    std::string why;
    std::optional<ButtonProgram> program = FromInfo(info.get(), facts, &why);
    if (!program)
        *refusal = name + ": " + why;
    return program;
}

} // namespace tolvex::apps
