// WinExec's command-line splitter and the DOS path translation of its words. The words of
// any line, each written back in quotes, split into the same words; a drive-qualified path
// never leaves its drive's root, and a translated path names itself back.
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/winexec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void CheckSplit(const std::string& line) {
    std::vector<std::string> words = tolvex::SplitWords(line.c_str());
    // Quotes are dropped and so are the blanks outside them; nothing else is lost.
    std::string kept;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted || !IsBlank(c)) {
            kept += c;
        }
    }
    std::string joined;
    std::string again;
    for (const std::string& word : words) {
        Check(word.find('"') == std::string::npos);
        joined += word;
        again += "\"" + word + "\" ";
    }
    Check(joined == kept);
    Check(tolvex::SplitWords(again.c_str()) == words);
}

// Roots of plain lower-case components, so that every root is already normal.
std::string DriveRoot(FuzzedDataProvider& data) {
    std::string root;
    int depth = data.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < depth; ++i) {
        root += "/" + std::string(1, char('a' + data.ConsumeIntegralInRange(0, 3)));
    }
    return root.empty() ? "/" : root;
}

bool HasDotComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part == "." || part == "..") {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

bool IsUnder(const std::string& path, const std::string& root) {
    return root == "/" ? !path.empty() && path[0] == '/'
                       : path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

void CheckTranslation(FuzzedDataProvider& data, const std::string& rest) {
    char letter = char('c' + data.ConsumeIntegralInRange(0, 2));
    std::string root = DriveRoot(data);
    std::string map = std::string(1, letter) + "=" + root;
    if (data.ConsumeBool()) {
        map += ";" + std::string(1, char(letter + 1)) + "=" + DriveRoot(data);
    }
    setenv("TOLVEX_DRIVES", map.c_str(), 1);
    std::string dos = std::string(1, letter) + ":\\" + rest;
    std::optional<std::string> host = tolvex::DosToHostPath(dos);
    if (!host) {
        return;
    }
    Check(IsUnder(*host, root));
    Check(!HasDotComponent(*host));
    Check(host->find('\\') == std::string::npos);
    std::optional<std::string> back = tolvex::HostToDosPath(*host);
    Check(back.has_value());
    Check(tolvex::DosToHostPath(*back) == host);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::string line = data.ConsumeRandomLengthString(4096).c_str(); // a C string
    CheckSplit(line);
    for (const std::string& word : tolvex::SplitWords(line.c_str())) {
        CheckTranslation(data, word);
    }
    CheckTranslation(data, data.ConsumeRemainingBytesAsString().c_str());
    return 0;
}
