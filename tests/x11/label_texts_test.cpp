// Labels in every script on a real X server: what the bar publishes is valid UTF-8, bytes
// of a Windows code page are shown as Windows-1252 and stay in the file as they were, and
// a label the bar's font cannot draw gets a font that can. The screenshot is kept.
#include "x_session.h"

#include "platform/x11/label_fonts.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

namespace x11test {
namespace {

struct ShownLabel {
    const char* stored;
    const char* shown;
};

const ShownLabel kLabels[] = {
    {"Почта", "Почта"},
    {"Café", "Café"},
    {"日本語", "日本語"},
    {"📧 Mail", "📧 Mail"},
    {"Cr\xe8me", "Crème"}, // written under Windows
    {"\x93Quoted\x94", "“Quoted”"},
    {"Ελληνικά", "Ελληνικά"},
    {"Žluťoučký", "Žluťoučký"},
};

std::string Settings() {
    std::string text = "[butsys]\nusenum=2\n[user1]\npanel=Панель: 日本語 & émoji 😀\n";
    for (int n = 1; n <= 12; ++n) {
        const size_t index = size_t(n - 1);
        text += "button" + std::to_string(n) + "=" +
                (index < std::size(kLabels) ? kLabels[index].stored : "Blank") + "\n";
        text += "cmd" + std::to_string(n) + "=none\n";
    }
    return text;
}

} // namespace

TEST_F(XSession, LabelsInEveryScriptArePublishedAsUtf8AndKeptAsStored) {
    WriteSettings(Settings());
    const std::string before = ReadSettings();
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    ASSERT_FALSE(bar.empty());
    for (size_t n = 0; n < std::size(kLabels); ++n)
        EXPECT_EQ(ControlText(bar, int(1540 + n)), kLabels[n].shown) << kLabels[n].stored;
    EXPECT_EQ(ControlText(bar, 116), "Панель: 日本語 & émoji 😀");
    Screenshot(bar, "bar-labels-in-every-script");
    EXPECT_EQ(ReadSettings().substr(0, before.size()), before)
        << "showing the labels changed the file";
}

namespace {

bool FamilyHasAll(const char* flName, const std::string& text) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(flName + 1));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcCharSet* set = nullptr;
    bool all = font && FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch;
    for (size_t at = 0; all && at < text.size();) {
        FcChar32 character = 0;
        const int length = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(text.data() + at),
                                        &character, int(text.size() - at));
        all = length > 0 && FcCharSetHasChar(set, character);
        at += size_t(length > 0 ? length : 1);
    }
    if (font)
        FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return all;
}

} // namespace

TEST(LabelFonts, ALabelTheDialogFontCannotDrawGetsAFontThatCan) {
    EXPECT_EQ(tolvex::x11::FontForText(FL_HELVETICA, "Mail"), FL_HELVETICA);
    EXPECT_EQ(tolvex::x11::FontForText(FL_HELVETICA, "Почта"), FL_HELVETICA)
        << "the dialog font draws Cyrillic itself";
    for (const char* text : {"日本語", "📧"}) {
        const Fl_Font font = tolvex::x11::FontForText(FL_HELVETICA, text);
        EXPECT_NE(font, FL_HELVETICA) << text;
        EXPECT_TRUE(FamilyHasAll(Fl::get_font(font), text)) << text << " in " << Fl::get_font(font);
    }
    EXPECT_EQ(tolvex::x11::FontForText(FL_HELVETICA, "\xee\x80\x80"), FL_HELVETICA)
        << "a private-use character no font has keeps the dialog font";
}

} // namespace x11test
