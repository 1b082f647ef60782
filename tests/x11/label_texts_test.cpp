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

std::vector<FcChar32> Characters(const std::string& text) {
    std::vector<FcChar32> characters;
    for (size_t at = 0; at < text.size();) {
        FcChar32 character = 0;
        const int length = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(text.data() + at),
                                        &character, int(text.size() - at));
        if (length <= 0)
            break;
        if (character > ' ')
            characters.push_back(character);
        at += size_t(length);
    }
    return characters;
}

// Whether the font fontconfig matches for an FLTK font name draws every character.
bool FamilyHasAll(const char* flName, const std::string& text) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(flName + 1));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcCharSet* set = nullptr;
    bool all = font && FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch;
    for (FcChar32 character : Characters(text))
        all = all && FcCharSetHasChar(set, character);
    if (font)
        FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return all;
}

// Whether any installed font draws every character.
bool SomeFontHasAll(const std::string& text) {
    FcCharSet* wanted = FcCharSetCreate();
    for (FcChar32 character : Characters(text))
        FcCharSetAddChar(wanted, character);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    bool some = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    return some;
}

} // namespace

// Whatever fonts the machine has: a text the dialog font draws keeps it, and one it
// cannot draw gets a font that draws it all, where one is installed.
TEST(LabelFonts, ALabelTheDialogFontCannotDrawGetsAFontThatCan) {
    const char* dialog = Fl::get_font(FL_HELVETICA);
    int fallbacks = 0;
    for (const char* text :
         {"Mail", "Почта", "Café", "日本語", "📧", "Почта 日本語 📧", "\xee\x80\x80"}) {
        const Fl_Font font = tolvex::x11::FontForText(FL_HELVETICA, text);
        if (FamilyHasAll(dialog, text)) {
            EXPECT_EQ(font, FL_HELVETICA) << text << ": the dialog font draws it";
        } else if (SomeFontHasAll(text)) {
            EXPECT_NE(font, FL_HELVETICA) << text;
            EXPECT_TRUE(FamilyHasAll(Fl::get_font(font), text))
                << text << " in " << Fl::get_font(font);
            ++fallbacks;
        } else if (Characters(text).size() == 1) {
            EXPECT_EQ(font, FL_HELVETICA) << text << ": no font draws it, the dialog font stays";
        }
    }
    EXPECT_EQ(tolvex::x11::FontForText(FL_HELVETICA, "Mail"), FL_HELVETICA);
    EXPECT_GT(fallbacks, 0) << "no text needed another font: the dialog font " << dialog
                            << " draws them all";
}

} // namespace x11test
