/*
 * Finds a font for text that the dialog's own font may not be able to draw. FontForText returns
 * the face at once for ASCII; otherwise it decodes the text, has fontconfig rank the installed
 * fonts for that face, and takes the one that covers the most characters, registered with FLTK
 * under a new font number. Results are kept in static maps, so each pair of face and text is
 * searched for once.
 */
#include "platform/x11/label_fonts.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <fontconfig/fontconfig.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace tolvex::x11 {
namespace {

std::vector<FcChar32> Characters(const std::string& utf8) {
    std::vector<FcChar32> characters;
    const char* at = utf8.data();
    const char* end = at + utf8.size();
    while (at < end) {
        int length = 1;
        const unsigned code = fl_utf8decode(at, end, &length);
        // Spaces and control characters need no glyph, so they do not count against a font.
        if (code > ' ')
            characters.push_back(code);
        // A step of at least one byte makes sure that the loop ends.
        at += length > 0 ? length : 1;
    }
    return characters;
}

size_t Covered(FcPattern* font, const std::vector<FcChar32>& characters) {
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch)
        return 0;
    size_t covered = 0;
    for (FcChar32 character : characters)
        covered += FcCharSetHasChar(set, character) ? 1 : 0;
    return covered;
}

struct DestroyPattern {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct DestroyFontSet {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The family to draw the characters in, "" when the face's own font has them all.
std::string FallbackFamily(Fl_Font face, const std::vector<FcChar32>& characters) {
    const char* name = Fl::get_font(face); // its first character is FLTK's style mark
    std::unique_ptr<FcPattern, DestroyPattern> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>(name && *name ? name + 1 : "sans")));
    if (!pattern)
        return "";
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    std::unique_ptr<FcFontSet, DestroyFontSet> fonts(
        FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!fonts || fonts->nfont == 0)
        return "";
    int best = 0;
    size_t bestCovered = Covered(fonts->fonts[0], characters);
    // Only a higher count replaces the best, so a tie keeps the font ranked earlier. With counts
    // 1, 3, 3 for three characters the second font wins and the third is not looked at.
    for (int i = 1; i < fonts->nfont && bestCovered < characters.size(); ++i) {
        const size_t covered = Covered(fonts->fonts[i], characters);
        if (covered > bestCovered) {
            best = i;
            bestCovered = covered;
        }
    }
    FcChar8* family = nullptr;
    // Rank 0 is fontconfig's match for the face itself, so the face stays.
    if (best == 0 || FcPatternGetString(fonts->fonts[best], FC_FAMILY, 0, &family) != FcResultMatch)
        return "";
    // family points into fonts, so it is copied before fonts is destroyed.
    return reinterpret_cast<const char*>(family);
}

Fl_Font RegisteredFont(const std::string& family) {
    static std::map<std::string, Fl_Font> registered;
    static std::deque<std::string> names; // FLTK keeps the pointer
    if (auto it = registered.find(family); it != registered.end())
        return it->second;
    // No entry is removed, so the map's size gives an unused number: FL_FREE_FONT for the first
    // family, the next one for the second.
    const Fl_Font font = Fl_Font(FL_FREE_FONT + int(registered.size()));
    names.push_back(" " + family); // plain style
    Fl::set_font(font, names.back().c_str());
    return registered[family] = font;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

Fl_Font FontForText(Fl_Font face, const std::string& utf8) {
    if (IsAscii(utf8))
        return face;
    static std::map<std::pair<Fl_Font, std::string>, Fl_Font> chosen;
    auto key = std::make_pair(face, utf8);
    if (auto it = chosen.find(key); it != chosen.end())
        return it->second;
    const std::string family = FallbackFamily(face, Characters(utf8));
    return chosen[key] = family.empty() ? face : RegisteredFont(family);
}

} // namespace tolvex::x11
