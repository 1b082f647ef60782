// An icon theme's directories with any numbers its index.theme may hold. No arithmetic on
// them overflows; a directory matches a size exactly where it is no distance from it;
// and the search order holds every directory once, those that match first, then by
// distance, each group in the theme's order.
#include "platform/x11/theme_directories.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace tolvex::x11;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Mostly the sizes themes have, sometimes any number at all.
int Number(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.ConsumeIntegralInRange(-2, 512) : data.ConsumeIntegral<int>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const int wanted = Number(data);
    std::vector<ThemeDirectory> directories;
    const int count = data.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        ThemeDirectory dir;
        dir.type = DirTypeOf(data.PickValueInArray({"Fixed", "Scalable", "Threshold", "Other"}));
        dir.size = Number(data);
        dir.scale = data.ConsumeBool() ? 1 : Number(data);
        dir.minSize = Number(data);
        dir.maxSize = Number(data);
        dir.threshold = Number(data);
        directories.push_back(dir);
    }
    for (const ThemeDirectory& dir : directories) {
        const int64_t distance = SizeDistance(dir, wanted);
        Check(distance >= 0);
        if (dir.scale == 1) {
            Check(MatchesSize(dir, wanted) == (distance == 0));
        } else {
            Check(!MatchesSize(dir, wanted));
        }
    }
    const std::vector<size_t> order = SearchOrder(directories, wanted);
    std::vector<size_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        Check(sorted[i] == i);
    }
    Check(sorted.size() == directories.size());
    for (size_t i = 1; i < order.size(); ++i) {
        const ThemeDirectory& a = directories[order[i - 1]];
        const ThemeDirectory& b = directories[order[i]];
        const bool aMatches = MatchesSize(a, wanted), bMatches = MatchesSize(b, wanted);
        Check(aMatches || !bMatches);
        if (aMatches == bMatches) {
            const int64_t da = SizeDistance(a, wanted), db = SizeDistance(b, wanted);
            Check(da < db || (da == db && order[i - 1] < order[i]));
        }
    }
    return 0;
}
