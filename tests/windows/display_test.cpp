// Choosing the display.
#include "platform/headless/headless.h"
#include "windows_fixture.h"

#include <cstdlib>

using namespace windows_test;

namespace {

class DisplayChoiceTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Keep("DISPLAY", &display_);
        Keep("TOLVEX_DISPLAY", &tolvexDisplay_);
        unsetenv("DISPLAY");
        unsetenv("TOLVEX_DISPLAY");
    }
    void TearDown() override {
        Restore("DISPLAY", display_);
        Restore("TOLVEX_DISPLAY", tolvexDisplay_);
        WindowsTest::TearDown();
    }

  private:
    static void Keep(const char* name, std::optional<std::string>* value) {
        const char* set = std::getenv(name);
        *value = set ? std::optional<std::string>(set) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> display_, tolvexDisplay_;
};

TEST_F(DisplayChoiceTest, HeadlessWithoutAnXServer) {
    ASSERT_TRUE(tolvex::StartDisplay("", nullptr));
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, TheVariableNamesTheDisplay) {
    setenv("TOLVEX_DISPLAY", "headless", 1);
    setenv("DISPLAY", ":987", 1);
    ASSERT_TRUE(tolvex::StartDisplay("", nullptr));
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, AnX11DisplayThatCannotStartFallsBackOnlyWhenNotAskedFor) {
    setenv("DISPLAY", ":987", 1); // no server there
    testing::internal::CaptureStderr();
    ASSERT_TRUE(tolvex::StartDisplay("", tolvex::ScriptFromText("expect-open FORM\n", "t")));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
    EXPECT_NE(said.find("x11 display cannot start"), std::string::npos) << said;
    EXPECT_NE(said.find("using the headless display"), std::string::npos) << said;
    // The script survived the failed attempt.
    CreateDialogIndirect(0, &kForm, 0, nullptr);
    RunMessageLoop();

    tolvex::SetDisplay(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tolvex::StartDisplay("x11", nullptr));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("using the headless display"), std::string::npos) << said;
    EXPECT_EQ(tolvex::CurrentDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, AnUnknownDisplayIsRefused) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tolvex::StartDisplay("vga", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown display \"vga\""),
              std::string::npos);
}

} // namespace
