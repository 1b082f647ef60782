// Icons drawn from SVG kept on disk between starts, as the pixels they were drawn into, so
// that a start reads them back instead of drawing them again. An entry names the file, its
// change time and size, and the square it was drawn for; any change to the file misses.
#pragma once

#include <FL/Fl_Image.H>

#include <string>

namespace tolvex::x11 {

// The image kept for that file at that size, or null. The caller owns it.
Fl_Image* CachedIcon(const std::string& path, int size);
// Keeps the image (4 bytes a pixel) for the next start; a failure only costs that start.
void KeepIcon(const std::string& path, int size, const Fl_Image& image);

} // namespace tolvex::x11
