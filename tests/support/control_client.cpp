/*
 * Puts the path of the built client before the words and leaves running and capturing to
 * RunProgram.
 */
#include "tests/support/control_client.h"
#include "tests/support/child_process.h"

ProgramRun RunTolvexCtl(const std::vector<std::string>& words, const Environment& env) {
    std::vector<std::string> argv = {BinPath("tolvex-ctl")};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv, env);
}
