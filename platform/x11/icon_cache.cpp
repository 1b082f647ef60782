/*
 * Stores each drawn icon as a file of its own: a format line, an identity line, the width and
 * height, then the raw pixels. Reading and writing both build the identity from the source file's
 * current state and derive the entry's name from it, so a changed source leads to another entry. A
 * failure on either side shows up only as a miss or an unwritten entry.
 */
#include "platform/x11/icon_cache.h"

#include <FL/Fl_RGB_Image.H>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex::x11 {
namespace {

constexpr char kMagic[] = "tolvex-icon 1";

std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CACHE_HOME is passed over in favour of HOME. An empty result turns the cache
    // off in both callers.
    if (cache && *cache == '/')
        return std::string(cache) + "/tolvex/icons";
    return home && *home ? std::string(home) + "/.cache/tolvex/icons" : "";
}

// What the entry must say to be this file as it is now, drawn at this size.
std::string Identity(const std::string& path, int size) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return "";
    std::ostringstream key;
    key << path << '\t' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << '\t'
        << info.st_size << '\t' << size;
    return key.str();
}

std::string EntryPath(const std::string& identity) {
    char name[32];
    // Two identities can share a hash, which is why the entry also holds the full identity for
    // CachedIcon to compare.
    std::snprintf(name, sizeof name, "/%016zx", std::hash<std::string>{}(identity));
    return CacheFolder() + name;
}

void MakeFolders(const std::string& folder) {
    // Starts past the leading slash: for /a/b/c the loop makes /a and /a/b, and the last call
    // makes the whole path.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
}

} // namespace

Fl_Image* CachedIcon(const std::string& path, int size) {
    std::string identity = Identity(path, size);
    if (identity.empty() || CacheFolder().empty())
        return nullptr;
    std::ifstream entry(EntryPath(identity), std::ios::binary);
    std::string magic, key;
    int w = 0, h = 0;
    // Exactly one newline must follow the height, as the pixels begin right after it. The limits
    // on w and h keep a damaged entry from asking for more than size * size * 4 bytes.
    if (!std::getline(entry, magic) || magic != kMagic || !std::getline(entry, key) ||
        key != identity || !(entry >> w >> h) || entry.get() != '\n' || w <= 0 || h <= 0 ||
        w > size || h > size)
        return nullptr;
    const size_t bytes = size_t(w) * h * 4;
    auto* pixels = new uchar[bytes];
    if (!entry.read(reinterpret_cast<char*>(pixels), std::streamsize(bytes))) {
        delete[] pixels;
        return nullptr;
    }
    auto* image = new Fl_RGB_Image(pixels, w, h, 4);
    image->alloc_array = 1;
    return image;
}

void KeepIcon(const std::string& path, int size, const Fl_Image& image) {
    std::string identity = Identity(path, size);
    if (identity.empty() || CacheFolder().empty() || image.d() != 4 || image.count() != 1)
        return;
    std::ostringstream entry;
    entry << kMagic << '\n' << identity << '\n' << image.w() << ' ' << image.h() << '\n';
    entry.write(image.data()[0], std::streamsize(size_t(image.w()) * image.h() * 4));
    MakeFolders(CacheFolder());
    // Renamed into place, so that no start reads half an entry; not synced: an entry a
    // crash cuts short is read as a miss.
    const std::string target = EntryPath(identity);
    const std::string temporary = target + ".new" + std::to_string(getpid());
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << entry.str();
    // Closed before the test, so that a failed last write counts too.
    file.close();
    if (!file || std::rename(temporary.c_str(), target.c_str()) != 0)
        std::remove(temporary.c_str());
}

} // namespace tolvex::x11
