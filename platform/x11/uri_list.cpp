/*
 * Cuts a text/uri-list into lines, drops blank ones and comments, and lets GLib decode the rest
 * into local paths. The first item that is no local file ends the walk.
 */
#include "platform/x11/uri_list.h"

#include <glib.h>

#include <memory>

namespace tolvex::x11 {
namespace {

struct GFreer {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreer>;

// A file URI may name its machine: this one is named by no name, localhost or its own.
bool ThisMachine(const char* host) {
    return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 ||
           g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

} // namespace

bool LocalPaths(const std::string& list, std::vector<std::string>& paths, std::string* why) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? list.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        char* host = nullptr;
        GText path(g_filename_from_uri(line.c_str(), &host, nullptr));
        // GLib hands the host out as a second allocation; owning it here frees it on the early
        // return as well.
        GText hostName(host);
        if (!path || !ThisMachine(host)) {
            *why = "only local files can be dropped on a button, not " + line;
            // Paths of earlier lines stay in the vector, so after false it may be partly filled.
            return false;
        }
        paths.push_back(path.get());
    }
    // This looks at the caller's vector, which has to come in empty.
    if (paths.empty())
        *why = "the drop held no file";
    return !paths.empty();
}

} // namespace tolvex::x11
