/*
 * Sets up programs that fail to start and keeps each beside the reason expected for it.
 * MakeFailingPrograms makes the files and returns the table; FailingPanelText turns the same table
 * into settings, and FailureLine turns an entry into the expected message. Table order is button
 * order, so entries and buttons stay matched.
 */
#include "tests/support/failing_programs.h"

#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text, fs::perms perms) {
    WriteFileBytes(path, text);
    fs::permissions(path, perms);
}

} // namespace

std::vector<FailingProgram> MakeFailingPrograms(const std::string& folder) {
    fs::create_directories(folder + "/folder");
    Write(folder + "/noexec", "#!/bin/sh\ntrue\n", fs::perms::owner_read | fs::perms::owner_write);
    // Executable but without "#!", so the kernel itself refuses to run it.
    Write(folder + "/plain", "echo no interpreter line\n", fs::perms::owner_all);
    Write(folder + "/lost", "#!/nonexistent/interpreter\ntrue\n", fs::perms::owner_all);
    fs::create_directories(folder + "/with space");
    Write(folder + "/with space/prog", "#!/bin/sh\ntrue\n", fs::perms::owner_all);
    fs::create_directories(folder + "/locked");
    Write(folder + "/locked/prog", "#!/bin/sh\ntrue\n", fs::perms::owner_all);
    // Closed only after prog is written, since nothing can be added afterwards without the
    // override. The program itself is executable, so the folder alone causes the refusal.
    fs::permissions(folder + "/locked", fs::perms::none);
    // Command and program differ only in the last entry: unquoted, "/with space/prog" is cut at
    // the blank and the failure names "/with".
    return {
        {"Blank", "none", "none", "no such program on PATH"}, // a button never programmed
        {"Clock", "xclokc", "xclokc", "no such program on PATH"},
        {"Missing", folder + "/missing", folder + "/missing", "no such file"},
        {"Folder", folder + "/folder", folder + "/folder", "it is a directory"},
        {"NoExec", folder + "/noexec", folder + "/noexec", "not executable"},
        {"Plain", folder + "/plain", folder + "/plain",
         "no interpreter (a script needs a \"#!\" line)"},
        {"Lost", folder + "/lost", folder + "/lost",
         "no interpreter: /nonexistent/interpreter is missing"},
        {"Locked", folder + "/locked/prog", folder + "/locked/prog", "permission denied"},
        {"Spaced", folder + "/with space/prog", folder + "/with",
         "no such file (a path with blanks needs double quotes)"},
    };
}

std::string FailingPanelText(int panel, const std::vector<FailingProgram>& programs) {
    std::string text = "[user" + std::to_string(panel) + "]\npanel=Failing\n";
    for (size_t i = 0; i < programs.size(); ++i) {
        ButtonKeys keys;
        // The keys not set here keep the defaults of ButtonKeys.
        keys.label = programs[i].label;
        keys.program = programs[i].command;
        text += ButtonKeysText(int(i + 1), keys);
    }
    return text;
}

std::vector<std::string> WithoutPermissionOverrideCommand() {
    if (geteuid() != 0)
        return {};
    const char* dropped = "-dac_override,-dac_read_search";
    // Root regains capabilities at an exec from both the bounding and the inheritable set, so both
    // must lose them. The closing "--" ends setpriv's options; the host's command line follows it.
    return {FindOnPath("setpriv"), "--bounding-set", dropped, "--inh-caps", dropped, "--"};
}

std::string FailureLine(const FailingProgram& failing) {
    return "tolvex-host: cannot start \"" + failing.program + "\": " + failing.reason + "\n";
}
