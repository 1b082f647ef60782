// What the configuration tests share: a fresh platform and library per test, a real
// Windows directory in a temporary folder, and input that mixes script lines with checks
// made while a dialog is open.
#pragma once

#include "core/tolvex.h"
#include "platform/user/display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ConfigTest : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // Input for the next dialog: script lines and checks, in order.
    void Script(const std::string& lines);
    void Check(std::function<void()> check);
    void StartInput(); // hands everything queued so far to a headless display

    // Files in the Windows directory.
    std::string WinPath(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;
    std::vector<uint8_t> ReadBytes(const std::string& name) const;
    void WriteTableFile(uint16_t count, size_t size = 7202) const;
    std::string Setting(const std::string& section, const std::string& key) const;
    // Puts the settings on disk and forgets the cache, so the next read parses the file.
    static void FlushAndForgetProfiles();
    static size_t BeepCount(); // beeps the headless display has recorded

    // A settings file with `count` panels; panel p is named "Panel p", its labels "Lp.n",
    // programs "progp.n", fixed arguments "argp.n", argument mode 0 and no hotkeys.
    static std::string SettingsText(int count);
    // Edits of such a text: a key's value set (added at the head of the section when
    // missing) or the key taken out.
    static void Put(std::string& text, const std::string& section, const std::string& key,
                    const std::string& value);
    static void Drop(std::string& text, const std::string& section, const std::string& key);
    // Replaces the settings file as an editor would, under a new inode.
    void EditByHand(const std::string& text) const;

    // BUTIN, a settings file, a fitting table file and the table loaded from it.
    void StartLibrary(const std::string& settings, uint16_t count);
    int RunConfigDialog(); // DialogBox with CUSTOMDLG, as the bar runs it

    // What the dialog shows while it is open (call inside Check).
    static std::string Text(const char* templateName, int id);
    static std::string Title(const char* templateName);
    static UINT Checked(const char* templateName, int id);

    std::string windir_;
    HINSTANCE instance_ = 0;

  private:
    struct Step {
        std::string script;
        std::function<void()> check;
    };
    std::vector<Step> steps_;
};

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset);
