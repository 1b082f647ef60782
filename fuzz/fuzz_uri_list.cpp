// What a drag source drops on a button (text/uri-list) and the command line it becomes.
// Any bytes give absolute paths or a reason; files of any name written as this machine's
// file URIs (no host, localhost or its own name), among comments and either line end,
// come back as exactly those paths, and one URI of another machine refuses the drop. The
// command line of a drop splits back into the button's words and then exactly the
// paths, or is refused for a path no command line can carry.
#include "fuzz/support.h"
#include "platform/apps/command_words.h"
#include "platform/kernel/winexec.h"
#include "platform/x11/uri_list.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <glib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

size_t ItemLines(const std::string& list) {
    size_t items = 0;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? list.size() : end + 1;
        items += !line.empty() && line != "\r" && line[0] != '#';
    }
    return items;
}

void CheckAnyList(const std::string& list) {
    std::vector<std::string> paths;
    std::string why;
    if (tolvex::x11::LocalPaths(list, paths, &why)) {
        Check(!paths.empty() && paths.size() <= ItemLines(list));
        for (const std::string& path : paths) {
            Check(!path.empty() && path[0] == '/');
        }
    } else {
        Check(!why.empty());
    }
}

std::string FileUri(const std::string& path, const char* host) {
    gchar* uri = g_filename_to_uri(path.c_str(), host, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

// A path of any bytes but NUL, and a host that is this machine or another.
void CheckWrittenList(FuzzedDataProvider& data, std::vector<std::string>& paths) {
    const char* const elsewhere = "elsewhere.invalid";
    const char* const hosts[] = {nullptr, "localhost", g_get_host_name(), elsewhere};
    const std::string lineEnd = data.ConsumeBool() ? "\r\n" : "\n";
    std::string list;
    bool remote = false;
    const int count = data.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        if (data.ConsumeBool()) {
            std::string comment = data.ConsumeRandomLengthString(16);
            comment = comment.substr(0, comment.find_first_of(std::string("\r\n\0", 3)));
            list += "# " + comment + lineEnd;
        }
        std::string path = "/" + std::string(data.ConsumeRandomLengthString(32).c_str());
        const char* host = hosts[data.ConsumeIntegralInRange(0, 3)];
        std::string uri = FileUri(path, host);
        Check(!uri.empty());
        list += uri + lineEnd;
        remote |= host == elsewhere;
        paths.push_back(path);
    }
    std::vector<std::string> found;
    std::string why;
    const bool taken = tolvex::x11::LocalPaths(list, found, &why);
    Check(taken == (!remote && count > 0));
    if (taken) {
        Check(found == paths);
    }
}

std::vector<std::string> SomeWords(FuzzedDataProvider& data, int most) {
    std::vector<std::string> words;
    const int count = data.ConsumeIntegralInRange(0, most);
    for (int i = 0; i < count; ++i) {
        words.push_back(data.ConsumeRandomLengthString(12).c_str());
    }
    return words;
}

// A button whose program and fixed arguments are words written for WinExec.
void CheckDropLine(FuzzedDataProvider& data, const std::vector<std::string>& paths) {
    std::string refused;
    std::vector<std::string> programWords = SomeWords(data, 1);
    programWords.push_back("program");
    std::vector<std::string> argumentWords = SomeWords(data, 3);
    std::optional<std::string> program = tolvex::apps::CommandWord(programWords.front());
    std::optional<std::string> arguments = tolvex::apps::CommandWords(argumentWords, &refused);
    if (!program || !arguments || program->empty()) {
        return;
    }
    tolvex::apps::ButtonSettings button;
    button.program = *program;
    button.arguments = *arguments;
    const bool fixed = data.ConsumeBool() && !arguments->empty();
    button.mode = fixed ? "3" : "0";
    std::string why;
    std::optional<std::string> line = tolvex::apps::CommandWithFiles(button, paths, &why);
    bool allCarried = true;
    for (const std::string& path : paths) {
        allCarried &= fuzz::CommandLineCarries(path);
    }
    Check(line.has_value() == allCarried);
    if (!line) {
        Check(!why.empty());
        return;
    }
    std::vector<std::string> expected = {programWords.front()};
    if (fixed) {
        expected.insert(expected.end(), argumentWords.begin(), argumentWords.end());
    }
    expected.insert(expected.end(), paths.begin(), paths.end());
    Check(tolvex::SplitWords(line->c_str()) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    CheckAnyList(std::string(reinterpret_cast<const char*>(bytes), size));
    FuzzedDataProvider data(bytes, size);
    std::vector<std::string> paths;
    CheckWrittenList(data, paths);
    CheckDropLine(data, paths);
    return 0;
}
