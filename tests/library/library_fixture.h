// What the library tests share: a fresh platform and library per test, a Windows
// directory and a drive c: in a temporary folder, an exec log, a host window with the
// directory edit 101 and the file list 102, and input that mixes script lines with
// checks made while windows are open.
#pragma once

#include "core/tolvex.h"
#include "platform/user/display.h"
#include "tests/support/step_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LibraryTest : public ::testing::Test {
  public:
    // A hotkey entry of a table file: panel row, button 0 to 11, the three words.
    struct Entry {
        int panel, button;
        uint16_t enabled, key, modifiers;
    };

  protected:
    void SetUp() override;
    void TearDown() override;
    // A new platform and library as a new process has them; the files stay.
    void Restart();

    // Input, in order: script lines and checks.
    void Script(const std::string& lines);
    void Check(std::function<void()> check);
    void StartInput(); // hands everything queued so far to a headless display
    // StartInput, then the host's message loop until the input has ended.
    void RunInput();

    // The host window: edit 101, multiple-selection list 102; it counts command 200.
    HWND MakeHost();
    void SetHostFiles(const std::string& directory, const std::vector<std::string>& items,
                      const std::vector<int>& selected);
    static int BarClosedCount();

    // BUTIN and DOBUT as the host calls them.
    HWND StartBar(bool withFileList = true);

    // Files. Win* names live in the Windows directory, Disk* ones under drive c:.
    std::string WinPath(const std::string& name) const;
    std::string DiskPath(const std::string& name) const;
    static void WriteFile(const std::string& path, const std::string& bytes);
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);
    std::string ExecLog() const;
    std::string Setting(const std::string& section, const std::string& key) const;

    // A settings file with `count` panels; panel p is named "Panel p", its labels
    // "Lp.n", programs "progp.n", fixed arguments "argp.n", mode 0 and no hotkeys.
    static std::string SettingsText(int count);
    // A key's value set in such a text, added at the end of its section when missing.
    static void Put(std::string& text, const std::string& section, const std::string& key,
                    const std::string& value);
    void WriteSettings(const std::string& text) const;
    // A table file that fits `count` panels: count, then 7200 zero bytes, with entries.
    static std::string TableBytes(uint16_t count, const std::vector<Entry>& entries = {});

    // What is shown, while the window is open (call inside Check).
    static std::string Text(const char* templateName, int id);
    static size_t BeepCount();

    std::string root_;
    std::string windir_;
    std::string disk_;
    HINSTANCE instance_ = 0;
    HWND host_ = 0;

  private:
    std::vector<ScriptStep> steps_;
};

uint16_t WordAt(const std::string& bytes, size_t offset);
