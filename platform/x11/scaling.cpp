/*
 * Works out one scale factor from the display's DPI and holds it for the whole process.
 * ScaleOfDisplay only computes: it asks XftDpi first and PhysicalDpi when that gives nothing.
 * CurrentScale stays at 1 until a result is handed to SetCurrentScale.
 */
#include "platform/x11/scaling.h"

#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace tolvex::x11 {
namespace {

constexpr double kBaseDpi = 96;
constexpr double kMinScale = 1, kMaxScale = 4;

double g_scale = 1;

std::optional<double> XftDpi(::Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        std::string text(value.addr, value.size);
        char* end = nullptr;
        double number = std::strtod(text.c_str(), &end);
        // Text that does not begin with a number leaves end at its start; it is ignored like zero
        // or a negative, so the physical size is tried instead.
        if (end != text.c_str() && number > 0)
            dpi = number;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

// Monitors that report no size, or a size made up by a projector or a virtual screen,
// give numbers far from any real screen.
std::optional<double> PhysicalDpi(::Display* display) {
    int screen = DefaultScreen(display);
    int millimetres = DisplayWidthMM(display, screen);
    if (millimetres <= 0)
        return std::nullopt;
    double dpi = DisplayWidth(display, screen) * 25.4 / millimetres;
    if (dpi < 72 || dpi > 400)
        return std::nullopt;
    // Rounded to quarters of the base: 110 dpi is 1.146 times 96, which becomes 1.25 and so 120
    // dpi.
    return std::round(dpi / kBaseDpi * 4) / 4 * kBaseDpi;
}

} // namespace

double ScaleOfDisplay(::Display* display) {
    std::optional<double> dpi = XftDpi(display);
    if (!dpi)
        dpi = PhysicalDpi(display);
    // A DPI of 72 would give 0.75 and is raised to 1.
    return dpi ? std::clamp(*dpi / kBaseDpi, kMinScale, kMaxScale) : 1.0;
}

double CurrentScale() {
    return g_scale;
}

void SetCurrentScale(double scale) {
    g_scale = scale;
}

} // namespace tolvex::x11
