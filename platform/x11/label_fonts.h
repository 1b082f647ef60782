// Fonts for texts whose characters the dialog's font has no glyphs for: the installed font
// that fontconfig ranks first among those that have them all (or most of them), made an
// FLTK font once.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace tolvex::x11 {

// face itself when it draws every character of the UTF-8 text.
Fl_Font FontForText(Fl_Font face, const std::string& utf8);

} // namespace tolvex::x11
