// An icon theme's directories as its index.theme describes them (numbers of any value the
// file holds), and the order in which a lookup of one size tries them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvex::x11 {

enum class DirType { Fixed, Scalable, Threshold };

struct ThemeDirectory {
    std::string path; // within the theme
    int size = 0, scale = 1, minSize = 0, maxSize = 0, threshold = 2;
    DirType type = DirType::Threshold;
};

// "Fixed", "Scalable"; anything else is Threshold.
DirType DirTypeOf(const std::string& text);

// Whether the directory holds icons of that size at scale 1.
bool MatchesSize(const ThemeDirectory& dir, int size);
// How far the directory's sizes are from that size; 0 where it matches.
int64_t SizeDistance(const ThemeDirectory& dir, int size);

// The directories' indices in the order a lookup tries them: those of the exact size first,
// then by their distance from it, each group in the theme's own order. The first file
// found is then the one the rules choose, after a few tries instead of one per directory.
std::vector<size_t> SearchOrder(const std::vector<ThemeDirectory>& directories, int size);

} // namespace tolvex::x11
