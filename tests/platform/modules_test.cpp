/*
 * Loads modules by name and checks their start-up, exit procedure, exports, strings and dialog
 * templates. Two descriptors are built here and registered before main runs; a third module comes
 * from a shared object and reports through environment variables. LoadLibrary results of 32 and
 * above are instances, smaller ones failures. The built-in procedures count their calls in
 * globals, which the fixture zeroes along with resetting the module state before each test.
 */
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/modules.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int g_startups = 0;
// SetUp does not clear this one; it holds the instance passed to the latest start-up.
HINSTANCE g_startupInstance = 0;
int g_weps = 0;

int BuiltinStartup(HINSTANCE instance) {
    ++g_startups;
    g_startupInstance = instance;
    return 1;
}
extern "C" int BuiltinWep(int) {
    // The comma operator makes the result 1 whatever the count has reached.
    return ++g_weps, 1;
}
extern "C" int BuiltinSeven() {
    return 7;
}
// A start-up result of 0 makes LoadLibrary fail.
int RefusingStartup(HINSTANCE) {
    return 0;
}

const ExportEntry kExports[] = {
    {"WEP", 1, TRUE, reinterpret_cast<FARPROC>(&BuiltinWep)},
    {"SEVENPROC", 2, FALSE, reinterpret_cast<FARPROC>(&BuiltinSeven)},
};
// 529 exists but is empty, so LoadString gives 0 for it just as for an id that is missing.
const StringResource kStrings[] = {{528, "Backspace"}, {529, ""}, {600, "A longer text"}};
const DialogItemTemplate kItems[] = {{1, CC_BUTTON, "OK", 0, 0, 10, 10, BS_PUSHBUTTON}};
// PANBAR has id 0 and is looked up by name, OTHER by its id 300.
const DialogTemplate kDialogs[] = {
    {"PANBAR", 0, "Bar", 0, 0, 100, 20, WS_POPUP, "Helv", 8, kItems, 1},
    {"OTHER", 300, "Other", 0, 0, 50, 20, WS_POPUP, "Helv", 8, kItems, 1},
};
// The numbers after the tables are their lengths (2 exports, 2 dialogs, 3 strings) and must be
// changed together with them.
const ModuleDescriptor kBuiltin = {"BUILTINMOD", "Built in", kExports,      2, kDialogs, 2,
                                   kStrings,     3,          BuiltinStartup};
const ModuleDescriptor kRefusing = {"REFUSER", "Refuses", nullptr,        0, nullptr, 0,
                                    nullptr,   0,         RefusingStartup};

// Registration happens once, during static initialisation, so the descriptors must still be found
// after each ResetModulesForTests. They live as long as the program, which keeps the registered
// pointers valid.
struct Registrar {
    Registrar() {
        RegisterModuleDescriptor(&kBuiltin);
        RegisterModuleDescriptor(&kRefusing);
    }
} registrar;

// An unset variable counts as 0, the same as one whose text is not a number.
int EnvCount(const char* name) {
    const char* text = getenv(name);
    return text ? atoi(text) : 0;
}

class Modules : public ::testing::Test {
  protected:
    void SetUp() override {
        tolvex::ResetModulesForTests();
        g_startups = g_weps = 0;
    }
    void TearDown() override { tolvex::ResetModulesForTests(); }
};

TEST_F(Modules, RegisteredModuleLoadsOnceAndExitsAtLastFree) {
    HINSTANCE first = LoadLibrary("builtinmod");
    ASSERT_GE(first, 32);
    EXPECT_EQ(g_startups, 1);
    EXPECT_EQ(g_startupInstance, first);
    // Case and the .DLL ending do not matter. This second load gives the same instance without
    // another start-up, but it needs a FreeLibrary of its own.
    EXPECT_EQ(LoadLibrary("BuiltinMod.DLL"), first);
    EXPECT_EQ(g_startups, 1);
    FreeLibrary(first);
    EXPECT_EQ(g_weps, 0);
    // One of the two loads is still outstanding, so the exports stay reachable.
    EXPECT_NE(GetProcAddress(first, "SevenProc"), nullptr);
    FreeLibrary(first);
    EXPECT_EQ(g_weps, 1);
    EXPECT_EQ(GetProcAddress(first, "SevenProc"), nullptr);
    FreeLibrary(first); // already gone: nothing happens
    EXPECT_EQ(g_weps, 1);
    HINSTANCE again = LoadLibrary("BUILTINMOD");
    ASSERT_GE(again, 32);
    EXPECT_EQ(g_startups, 2);
    FreeLibrary(again);
}

TEST_F(Modules, ExportsByNameWithoutCaseAndByOrdinal) {
    HINSTANCE instance = LoadLibrary("BUILTINMOD");
    ASSERT_GE(instance, 32);
    FARPROC byName = GetProcAddress(instance, "sevenPROC");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(byName)(), 7);
    // MAKEINTRESOURCE passes the ordinal in place of a name; 2 is SEVENPROC's in kExports.
    EXPECT_EQ(GetProcAddress(instance, MAKEINTRESOURCE(2)), byName);
    EXPECT_EQ(GetProcAddress(instance, MAKEINTRESOURCE(1)), reinterpret_cast<FARPROC>(&BuiltinWep));
    EXPECT_EQ(GetProcAddress(instance, MAKEINTRESOURCE(3)), nullptr);
    // A mere prefix of an export's name must not match.
    EXPECT_EQ(GetProcAddress(instance, "SEVENPRO"), nullptr);
    EXPECT_EQ(GetProcAddress(0x1234, "SEVENPROC"), nullptr);
    FreeLibrary(instance);
}

TEST_F(Modules, LoadStringCutsAndTerminates) {
    HINSTANCE instance = LoadLibrary("BUILTINMOD");
    // The size includes the terminator while the returned length does not: a size of 5 leaves room
    // for "Back" and gives 4, and 10 just fits the nine letters of "Backspace".
    struct Case {
        UINT id;
        int size;
        int length;
        const char* text;
    } cases[] = {
        {528, 79, 9, "Backspace"},
        {528, 10, 9, "Backspace"},
        {528, 5, 4, "Back"},
        {528, 1, 0, ""},
        {529, 79, 0, ""},
        {700, 79, 0, ""},
        {600, 79, 13, "A longer text"},
    };
    for (const Case& c : cases) {
        char buffer[80];
        // The filler makes a write beyond the given size visible at buffer[c.size]. Sizes must
        // stay at 79 or below to keep that index inside the array.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(LoadString(instance, c.id, buffer, c.size), c.length) << c.id << "/" << c.size;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
    FreeLibrary(instance);
}

TEST_F(Modules, DialogTemplatesByNameAndId) {
    HINSTANCE instance = LoadLibrary("BUILTINMOD");
    ASSERT_NE(FindDialogTemplate(instance, "panbar"), nullptr);
    EXPECT_STREQ(FindDialogTemplate(instance, "PanBar")->caption, "Bar");
    ASSERT_NE(tolvex::FindDialogTemplate(instance, MAKEINTRESOURCE(300)), nullptr);
    EXPECT_STREQ(FindDialogTemplate(instance, MAKEINTRESOURCE(300))->name, "OTHER");
    EXPECT_EQ(FindDialogTemplate(instance, "MISSING"), nullptr);
    EXPECT_EQ(FindDialogTemplate(0x4321, "PANBAR"), nullptr);
    FreeLibrary(instance);
}

TEST_F(Modules, SharedObjectBesideThePlatform) {
    unsetenv("PLATFORMTESTMOD_STARTUPS");
    unsetenv("PLATFORMTESTMOD_WEPS");
    // The second round counts 2 start-ups and 2 exits only if the first FreeLibrary ended the
    // module and the next load started it afresh.
    for (int round = 1; round <= 2; ++round) {
        HINSTANCE instance = LoadLibrary("PlatformTestMod");
        ASSERT_GE(instance, 32);
        EXPECT_EQ(EnvCount("PLATFORMTESTMOD_STARTUPS"), round);
        EXPECT_EQ(EnvCount("PLATFORMTESTMOD_INSTANCE"), instance);
        FARPROC answer = GetProcAddress(instance, "answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);
        char text[16];
        EXPECT_EQ(LoadString(instance, 7, text, sizeof text), 5);
        EXPECT_STREQ(text, "seven");
        FreeLibrary(instance);
        EXPECT_EQ(EnvCount("PLATFORMTESTMOD_WEPS"), round);
    }
}

TEST_F(Modules, FailuresGiveSmallResults) {
    EXPECT_LT(LoadLibrary("NOSUCHMODULE"), 32);
    EXPECT_LT(LoadLibrary(""), 32);
    EXPECT_LT(LoadLibrary("REFUSER"), 32); // its start-up reported 0
    EXPECT_LT(LoadLibrary("REFUSER"), 32); // and is not left half loaded
}

} // namespace
