// Labels hold 9 characters and panel names 30, where a character is a UTF-8 sequence or a
// byte of a Windows code page: cut on the bar, in the dialog and when saved, never inside
// a sequence.
#include "tests/config/config_fixture.h"
#include "tests/support/label_cases.h"

TEST_F(ConfigTest, SavedLabelKeepsNineCharactersWholeOnTheCaptionAndInTheFile) {
    StartLibrary(SettingsText(2), 2);
    g_state.currentPanel = 1;
    for (const LabelCase& label : kLabelCases) {
        Script(std::string("type CUSTOMDLG 434 \"") + label.typed + "\"\nclick CUSTOMDLG 437");
        Check([&] {
            EXPECT_EQ(ControlText("CUSTOMDLG", 400), label.kept) << label.typed;
            EXPECT_EQ(ReadSetting("user1", "button1"), label.kept) << label.typed;
        });
    }
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
}

TEST_F(ConfigTest, LabelsAndPanelNamesFromTheFileAreCutByCharacters) {
    std::string settings = SettingsText(2);
    for (size_t n = 0; n < std::size(kLabelCases); ++n)
        PutKeyAtSectionEnd(settings, "user1", "button" + std::to_string(n + 1),
                           kLabelCases[n].typed);
    const std::string longName = "Панель для почты и календаря с длинным именем";
    PutKeyAtSectionEnd(settings, "user1", "panel", longName);
    StartLibrary(settings, 2);
    g_state.currentPanel = 1;
    Check([&] {
        for (size_t n = 0; n < std::size(kLabelCases); ++n) {
            EXPECT_EQ(ControlText("CUSTOMDLG", int(400 + n)), kLabelCases[n].kept)
                << kLabelCases[n].typed;
        }
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "ABCDEFGHI");
        EXPECT_EQ(ControlText("CUSTOMDLG", 140), "Панель для почты и календаря с");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Панель для почты и календаря с");
    });
    // A panel name typed in is cut the same way when the edit loses the focus.
    Script("type CUSTOMDLG 140 \"\x93Mail\x94 for the whole family, every day\"\n"
           "focus CUSTOMDLG 434");
    Check(
        [&] { EXPECT_EQ(ReadSetting("user1", "panel"), "\x93Mail\x94 for the whole family, e"); });
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
    EXPECT_EQ(ReadSetting("user1", "button4"), kLabelCases[3].typed) << "showing changes nothing";
}
