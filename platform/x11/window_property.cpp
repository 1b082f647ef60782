/*
 * Fetches a property in one request, copies its items and frees Xlib's buffer, so callers have
 * nothing to release.
 */
#include "platform/x11/window_property.h"

namespace tolvex::x11 {

std::vector<long> LongsProperty(::Display* display, Window window, Atom property, Atom type,
                                long most) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // A property of another type also returns Success, but with a count of 0, which leaves the
    // vector empty.
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

} // namespace tolvex::x11
