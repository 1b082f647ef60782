// Icons by name as the freedesktop icon theme rules find them: the user's theme (from
// XSETTINGS, else the desktop's own setting), its parents, then hicolor, then the bare
// folders; the size nearest the one asked for. Themes are read once and kept, and so is
// every answer.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tolvex::x11 {

// The theme the user chose: Net/IconThemeName of the XSETTINGS manager, else KDE's or
// GTK's setting, else "hicolor". Read on the first call and kept.
const std::string& UserIconTheme(::Display* display);

// The file of the icon of that name at about size pixels, or "" when no theme has it.
std::string FindThemeIcon(::Display* display, const std::string& name, int size);

} // namespace tolvex::x11
