// The test program, or, when TOLVEX_HARDENING_ROLE names one, a child role that a test
// starts and watches from outside.
#include "platform/kernel/profile.h"
#include "tests/hardening/hardening_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Writes whole versions of a panel's settings and flushes each, until it is killed. Every
// key of a version carries the version's number, so a reader can tell a whole file.
int WriteSettingsForever() {
    std::string padding(300, 'x');
    for (long version = 1;; ++version) {
        std::string tag = "v" + std::to_string(version);
        for (int n = 1; n <= 12; ++n) {
            std::string key = "button" + std::to_string(n);
            std::string value = tag + "-" + std::to_string(n) + "-" + padding;
            WritePrivateProfileString("user1", key.c_str(), value.c_str(), "Tolvex.ini");
        }
        WritePrivateProfileString("user1", "end", tag.c_str(), "Tolvex.ini");
        if (!tolvex::ProfileFlush()) {
            return 3;
        }
    }
}

// Runs under the full-disk shim: a flush while the disk is full fails and leaves the file
// as it was, the value stays in memory, and the flush after the disk has room writes it.
int FlushOnAFullDisk() {
    const char* flag = std::getenv("TOLVEX_DISK_FULL_FLAG");
    std::string path = tolvex::ProfileHostPath("Tolvex.ini");
    std::string before = ReadFileBytes(path);
    WriteFileBytes(flag, "");
    WritePrivateProfileString("user1", "button1", "Written", "Tolvex.ini");
    if (tolvex::ProfileFlush()) {
        return 10; // reported success on a full disk
    }
    if (ReadFileBytes(path) != before) {
        return 11;
    }
    char value[16];
    GetPrivateProfileString("user1", "button1", "", value, sizeof value, "Tolvex.ini");
    if (std::strcmp(value, "Written") != 0) {
        return 12;
    }
    std::remove(flag);
    if (!tolvex::ProfileFlush()) {
        return 13;
    }
    tolvex::ResetProfilesForTests();
    GetPrivateProfileString("user1", "button1", "", value, sizeof value, "Tolvex.ini");
    return std::strcmp(value, "Written") == 0 ? 0 : 14;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* role = std::getenv("TOLVEX_HARDENING_ROLE")) {
        if (std::strcmp(role, "settings-writer") == 0) {
            return WriteSettingsForever();
        }
        if (std::strcmp(role, "flush-on-full-disk") == 0) {
            return FlushOnAFullDisk();
        }
        return 64;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
