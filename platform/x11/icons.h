// The icons that buttons show: an icon theme's name or an image file (PNG, SVG, XPM),
// drawn to fit a square of the button's size. Each is found and read once and kept.
#pragma once

#include <FL/Fl_Image.H>

#include <string>

namespace tolvex::x11 {

struct Icon {
    Fl_Image* image = nullptr; // null: none to show
    std::string path;          // the file it was read from
};

// icon: a name, or a path (host or DOS form); size: the square's side in pixels. An icon
// that cannot be found or read is told once on standard error and shows nothing.
const Icon& IconFor(const std::string& icon, int size);

} // namespace tolvex::x11
