/*
 * Ranks an icon theme's directories for one wanted size. SearchOrder sorts indices, not the
 * directories, by two keys: whether MatchesSize accepts the directory, then what SizeDistance
 * measures. Both bring the file's numbers through Bounded before any arithmetic.
 */
#include "platform/x11/theme_directories.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tolvex::x11 {
namespace {

// No icon is a million pixels wide: a number beyond comes from a broken file, and bounded
// so, no sum or product of the file's numbers can overflow.
constexpr int64_t kLargest = 1 << 20;

int64_t Bounded(int value) {
    // The largest product below is (2^20 + 2^20) * 2^20 = 2^41, well within int64_t.
    return std::clamp<int64_t>(value, -kLargest, kLargest);
}

} // namespace

DirType DirTypeOf(const std::string& text) {
    if (text == "Fixed")
        return DirType::Fixed;
    if (text == "Scalable")
        return DirType::Scalable;
    return DirType::Threshold;
}

bool MatchesSize(const ThemeDirectory& dir, int wanted) {
    if (dir.scale != 1)
        return false;
    const int64_t size = Bounded(wanted), dirSize = Bounded(dir.size);
    const int64_t threshold = Bounded(dir.threshold);
    switch (dir.type) {
    case DirType::Fixed: return dirSize == size;
    case DirType::Scalable: return Bounded(dir.minSize) <= size && size <= Bounded(dir.maxSize);
    // Both ends count: size 48 with threshold 2 takes 46 to 50.
    case DirType::Threshold: return dirSize - threshold <= size && size <= dirSize + threshold;
    }
    return false;
}

int64_t SizeDistance(const ThemeDirectory& dir, int wanted) {
    const int64_t size = Bounded(wanted), scale = Bounded(dir.scale), dirSize = Bounded(dir.size);
    const int64_t threshold = Bounded(dir.threshold);
    auto outside = [size](int64_t least, int64_t most) -> int64_t {
        if (size < least)
            return least - size;
        if (size > most)
            return size - most;
        return 0;
    };
    switch (dir.type) {
    case DirType::Fixed:
        return dirSize * scale > size ? dirSize * scale - size : size - dirSize * scale;
    case DirType::Scalable:
        return outside(Bounded(dir.minSize) * scale, Bounded(dir.maxSize) * scale);
    case DirType::Threshold:
        // Distances are in real pixels, hence the scale. Size 48, threshold 2 and scale 1 reach
        // 50, so a wanted 64 is 14 away.
        return outside((dirSize - threshold) * scale, (dirSize + threshold) * scale);
    }
    return INT64_MAX;
}

std::vector<size_t> SearchOrder(const std::vector<ThemeDirectory>& directories, int size) {
    std::vector<size_t> order(directories.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto rank = [&](size_t i) {
        // Distance alone is not enough: a directory of fixed size 24 at scale 2 is 0 away from 48,
        // yet must come after a true 48 at scale 1.
        return std::make_pair(MatchesSize(directories[i], size) ? 0 : 1,
                              SizeDistance(directories[i], size));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rank(a) < rank(b); });
    return order;
}

} // namespace tolvex::x11
