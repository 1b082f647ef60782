// The test program, or, when TOLVEX_HARDENING_ROLE names one, a child role that a test
// starts and watches from outside.
#include "hotkeys/table_file.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings_lock.h"
#include "tests/hardening/hardening_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// One writer of the concurrency tests: TOLVEX_WRITER_KEYS runs of tolvex-ini, each setting a
// key of its own in section "writer<id>"; every tenth run also sets the key shared by all
// writers to "w<id>-<run>".
int SetKeysWithTolvexIni() {
    std::string ini = Env("TOLVEX_INI"), id = Env("TOLVEX_WRITER_ID");
    int keys = std::atoi(Env("TOLVEX_WRITER_KEYS").c_str());
    auto set = [&](const std::string& section, const std::string& key, const std::string& value) {
        ChildResult run = RunChild({ini, "set", section, key, value}, {});
        return run.exited && run.status == 0;
    };
    for (int run = 1; run <= keys; ++run) {
        std::string n = std::to_string(run);
        if (!set("writer" + id, "key" + n, "value" + n))
            return 3;
        if (run % 10 == 0 && !set("shared", "last", "w" + id + "-" + n))
            return 4;
    }
    return 0;
}

// Takes the settings lock of the Windows directory, says so in the file named by
// TOLVEX_LOCKED_FLAG and holds it until it is killed.
int HoldTheSettingsLock() {
    tolvex::SettingsLock lock(Env("TOLVEX_WINDIR"));
    if (!lock.held())
        return 3;
    WriteFileBytes(Env("TOLVEX_LOCKED_FLAG"), "locked");
    for (;;)
        pause();
}

// Writes the table file TOLVEX_TABLE_WRITES times (0: until killed), the count and every
// word of the table carrying this writer's number, as TOLVEX_TABLE_MODE says: "rebuild"
// opens the file for each write as a rebuild does, "create" makes it anew as a start does,
// and "dialog" keeps one handle open as the configuration dialog does, each write followed
// by the flush before the next input.
int WriteTableFiles() {
    uint16_t id = uint16_t(std::atoi(Env("TOLVEX_WRITER_ID").c_str()));
    int writes = std::atoi(Env("TOLVEX_TABLE_WRITES").c_str());
    std::string mode = Env("TOLVEX_TABLE_MODE");
    std::string path = Env("TOLVEX_WINDIR") + "/tl.tl";
    g_state.panelCount = id;
    for (auto& row : g_state.HotkeyTable)
        for (HotkeyEntry& entry : row)
            entry = {id, id, id};
    OFSTRUCT info;
    HFILE dialog = mode == "dialog" ? OpenFile(path.c_str(), &info, OF_READWRITE) : HFILE_ERROR;
    for (int n = 0; writes == 0 || n < writes; ++n) {
        if (mode == "dialog") {
            WriteHotkeyTableFile(dialog);
            tolvex::ProfileFlush();
            continue;
        }
        HFILE file = OpenFile(path.c_str(), &info, mode == "create" ? OF_CREATE : OF_READWRITE);
        if (file == HFILE_ERROR)
            return 3;
        WriteHotkeyTableFile(file);
        _lclose(file);
    }
    if (dialog != HFILE_ERROR)
        _lclose(dialog);
    return 0;
}

// An editor, which takes no lock: it reads the file, adds a section of its own for each
// save, writes the whole text beside it and renames that over the file, until
// TOLVEX_STOP_FLAG exists; then it writes how many saves it made into TOLVEX_EDITOR_SAVES.
int EditByRenaming() {
    std::string path = Env("TOLVEX_WINDIR") + "/Tolvex.ini";
    std::string temporary = Env("TOLVEX_WINDIR") + "/.Tolvex.ini.editing";
    int saves = 0;
    while (access(Env("TOLVEX_STOP_FLAG").c_str(), F_OK) != 0) {
        WriteFileBytes(temporary,
                       ReadFileBytes(path) + "[edit " + std::to_string(++saves) + "]\nsaved=1\n");
        if (rename(temporary.c_str(), path.c_str()) != 0)
            return 3;
        usleep(20000); // the user types, faster than anyone does
    }
    WriteFileBytes(Env("TOLVEX_EDITOR_SAVES"), std::to_string(saves));
    return 0;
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
        if (std::strcmp(role, "ini-writer") == 0) {
            return SetKeysWithTolvexIni();
        }
        if (std::strcmp(role, "lock-holder") == 0) {
            return HoldTheSettingsLock();
        }
        if (std::strcmp(role, "table-writer") == 0) {
            return WriteTableFiles();
        }
        if (std::strcmp(role, "renaming-editor") == 0) {
            return EditByRenaming();
        }
        return 64;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
