// What the fault and load tests share: a real Windows directory in a temporary folder,
// child processes (the host, or this test program in a child role) with their output,
// and a fresh platform and library for tests that run the library in this process.
#pragma once

#include "core/tolvex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ChildResult {
    bool exited = false;
    int status = -1;    // exit status when exited
    int signal = 0;     // signal that ended it otherwise
    std::string output; // standard output and error together
};

struct ChildOptions {
    std::map<std::string, std::string> env; // set in the child
    bool dropPrivileges = false;            // as root, run as nobody so that file modes apply
    bool fullDisk = false;                  // preload the shim that fails writes with ENOSPC
    std::string input;                      // standard input
    std::string directory;                  // working directory; empty: unchanged
    int timeoutSeconds = 120;
};

// Runs a program and waits for it; a child that outlives its time is killed.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options);

// Starts this test program in the role named (see ChildRoles in main.cpp) and returns its
// process id without waiting.
pid_t StartChildRole(const std::string& role, const std::map<std::string, std::string>& env);

std::string BinPath(const std::string& name); // a program of the build

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::vector<std::string> DirectoryEntries(const std::string& path); // sorted, no . and ..
std::vector<std::string> SplitLines(const std::string& text);       // at LF, CR kept

// A table file: the count, then the rows; entries not given are zero.
struct TableEntry {
    int panel, button; // button 0 to 11
    uint16_t enabled, key, modifiers;
};
std::string TableFileBytes(uint16_t count, const std::vector<TableEntry>& entries,
                           size_t size = 7202);

// A settings file with count panels; panel p is "Panel p", button n of it is labelled
// "Lp.n" and runs "progp.n", no hotkeys. Hotkeys can be added with the entries.
std::string SettingsText(int count, const std::vector<TableEntry>& hotkeys = {});

class HardeningTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Win(const std::string& name) const { return windir_ + "/" + name; }
    // Runs tolvex-host on the Windows directory with the script, headless.
    ChildResult RunHost(const std::string& script, ChildOptions options = {},
                        const std::vector<std::string>& extra = {});
    std::string ExecLog() const { return ReadBytes(execLog_); }
    std::string HostFor(ChildOptions& options);

    // The library in this process: fresh platform and state, the module loaded, BUTIN.
    void StartLibraryHere();

    std::string root_;
    std::string windir_;
    std::string execLog_;
};

// A settings file as SettingsText, with every hotkey key present (off, no key) unless
// given, so that saving a button with unchanged hotkey fields rewrites no other line.
std::string FullSettingsText(int count, const std::vector<TableEntry>& hotkeys = {});

// A host that reads its script from a pipe, so that a test can act between its lines.
class InteractiveHost {
  public:
    InteractiveHost(const std::string& windir, const std::string& execLog,
                    const std::string& directory);
    ~InteractiveHost();
    void Send(const std::string& lines);
    // Waits until the output holds text at least count times; false after the timeout.
    bool WaitFor(const std::string& text, int count = 1, int timeoutSeconds = 30);
    ChildResult Finish(); // ends the script and waits
    const std::string& Output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    std::string output_;
};
