/*
 * Turns an icon name or path into an image that fits a square, and remembers the outcome. A name
 * is resolved through the icon theme, a path is used without a search, and the file's extension
 * then picks the reader. SVGs are drawn at the wanted size and go through the disk cache, while
 * PNG and XPM files are loaded and then scaled. A reader that fails returns null and leaves its
 * reason in a string, which is reported once for each icon and size because failures are
 * remembered too.
 */
#include "platform/x11/icons.h"

#include "platform/kernel/dos_paths.h"
#include "platform/kernel/messages.h"
#include "platform/x11/icon_cache.h"
#include "platform/x11/icon_theme.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_XPM_Image.H>
#include <FL/x.H>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace tolvex::x11 {
namespace {

bool EndsWith(const std::string& text, const char* end) {
    size_t length = std::strlen(end);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, end) == 0;
}

bool IsPath(const std::string& icon) {
    // A colon in second place marks a drive, so C:icon.png is a path even without a slash, while
    // folder-open is a name.
    bool dos = icon.size() >= 2 && icon[1] == ':';
    return dos || icon.find('/') != std::string::npos || icon.find('\\') != std::string::npos;
}

std::string HostPath(const std::string& icon) {
    if (icon.size() >= 2 && icon[1] == ':')
        return DosToHostPath(icon).value_or(icon);
    return icon;
}

void Complain(const std::string& message) {
    // Passed as an argument, so that a % in a file name is not taken for a format.
    Warn("%s", message.c_str());
}

// Fits the image into the square, its proportions kept; the original is let go.
Fl_Image* Fitted(Fl_Image* image, int size) {
    if (!image || image->w() <= 0 || image->h() <= 0) {
        delete image;
        return nullptr;
    }
    if (image->w() == size && image->h() <= size)
        return image;
    // The longer side becomes size: 64 by 32 in a square of 24 scales by 0.375 to 24 by 12. The
    // lower bound of 1 keeps a very thin image from losing a side.
    double scale = double(size) / std::max(image->w(), image->h());
    int w = std::max(1, int(image->w() * scale + 0.5)),
        h = std::max(1, int(image->h() * scale + 0.5));
    Fl_Image* fitted = image->copy(w, h);
    delete image;
    return fitted;
}

// librsvg draws premultiplied native-endian ARGB; FLTK takes plain RGBA.
Fl_Image* RgbaFromCairo(cairo_surface_t* surface, int size) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto* pixels = new uchar[size_t(size) * size * 4];
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < size; ++x) {
            uint32_t argb = row[x];
            unsigned a = argb >> 24;
            uchar* out = pixels + (size_t(y) * size + x) * 4;
            for (int c = 0; c < 3; ++c) {
                unsigned value = (argb >> (16 - 8 * c)) & 0xFF;
                // Undoes the premultiplying, rounded: alpha 128 with a stored 64 gives (64 * 255 +
                // 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero.
                out[c] = uchar(a ? std::min(255u, (value * 255 + a / 2) / a) : 0);
            }
            out[3] = uchar(a);
        }
    }
    auto* image = new Fl_RGB_Image(pixels, size, size, 4);
    // The image takes over the pixels and frees them with delete[].
    image->alloc_array = 1;
    return image;
}

Fl_Image* ReadSvg(const std::string& path, int size, std::string* why) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        *why = error ? error->message : "not an SVG image";
        if (error)
            g_error_free(error);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(size), double(size)};
    bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &error);
    cairo_destroy(cairo);
    g_object_unref(handle);
    Fl_Image* image = nullptr;
    if (drawn) {
        // Cairo may hold back drawing until the flush, and the pixels are read straight after it.
        cairo_surface_flush(surface);
        image = RgbaFromCairo(surface, size);
    } else {
        *why = error ? error->message : "cannot draw it";
    }
    if (error)
        g_error_free(error);
    cairo_surface_destroy(surface);
    return image;
}

// Drawing an SVG costs about a millisecond: what was drawn is kept for the next start.
Fl_Image* ReadKeptSvg(const std::string& path, int size, std::string* why) {
    if (Fl_Image* kept = CachedIcon(path, size))
        return kept;
    Fl_Image* drawn = ReadSvg(path, size, why);
    if (drawn)
        KeepIcon(path, size, *drawn);
    return drawn;
}

Fl_Image* ReadImage(const std::string& path, int size, std::string* why) {
    if (EndsWith(path, ".svg") || EndsWith(path, ".svgz"))
        return ReadKeptSvg(path, size, why);
    Fl_Image* image = nullptr;
    if (EndsWith(path, ".png"))
        image = new Fl_PNG_Image(path.c_str());
    else if (EndsWith(path, ".xpm"))
        image = new Fl_XPM_Image(path.c_str());
    else {
        *why = "not a PNG, SVG or XPM file";
        return nullptr;
    }
    if (image->fail()) {
        *why = "not a readable image";
        delete image;
        return nullptr;
    }
    // As RGB data the image is resized with the bilinear scaling that IconFor sets, rather than as
    // pixmap characters.
    if (auto* pixmap = dynamic_cast<Fl_Pixmap*>(image)) {
        Fl_Image* rgb = new Fl_RGB_Image(pixmap);
        delete image;
        image = rgb;
    }
    return Fitted(image, size);
}

Icon Read(const std::string& icon, int size) {
    Icon found;
    // The display must be open by the first theme name, since finding the user's theme asks the X
    // server.
    found.path = IsPath(icon) ? HostPath(icon) : FindThemeIcon(fl_display, icon, size);
    if (found.path.empty()) {
        Complain("no icon \"" + icon + "\" in the icon theme " + UserIconTheme(fl_display) +
                 " or hicolor; the button shows its label alone");
        return found;
    }
    std::string why;
    found.image = ReadImage(found.path, size, &why);
    if (!found.image)
        Complain("cannot show the icon " + found.path + ": " + why);
    return found;
}

} // namespace

const Icon& IconFor(const std::string& icon, int size) {
    static std::map<std::pair<std::string, int>, Icon> icons;
    static bool scalingSet = false;
    if (!scalingSet) {
        // Set before the first Read, since the copy in Fitted depends on it.
        Fl_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
        scalingSet = true;
    }
    auto key = std::make_pair(icon, size);
    // Nothing is erased and a map does not move its elements, so returned references stay valid as
    // more icons are added.
    auto known = icons.find(key);
    if (known == icons.end())
        known = icons.emplace(key, Read(icon, size)).first;
    return known->second;
}

} // namespace tolvex::x11
