// Profile reads and writes on a 99-panel settings file, against one parse by libinih and
// one atomic rewrite of the same file.
#include "bench/bench_settings.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/settings_lock.h"
#include "platform/win16.h"
#include "settings/settings_schema.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef TOLVEX_HAVE_INIH
#include <ini.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kPanels = 99;
constexpr int kButtons = 12;

std::string PanelValue(const SettingsKey* key, int panel, int button) {
    if (key == &LABEL_KEY)
        return "Tool " + std::to_string(button);
    if (key == &PROGRAM_KEY)
        return "c:\\bin\\tool" + std::to_string(panel) + ".exe";
    if (key == &ARGUMENTS_KEY)
        return "c:\\work\\p" + std::to_string(button);
    if (key == &ARG_MODE_KEY)
        return std::to_string(button % 4);
    if (key == &USE_HOTKEY_KEY)
        return button % 3 ? "0" : "1";
    if (key == &HOTKEY_KEY)
        return std::to_string(0x70 + button % 12);
    return std::to_string(button % 8);
}

// 99 panels of 85 keys each: about 8,600 lines and 118 kB.
std::string GeneratedSettings() {
    std::ostringstream out;
    out << "[" << SYSTEM_SECTION << "]\n" << PANEL_COUNT_KEY.name << "=" << kPanels << "\n\n";
    for (int panel = 1; panel <= kPanels; ++panel) {
        out << "[" << bench::PanelSection(panel) << "]\n"
            << PANEL_NAME_KEY.name << "=Panel number " << panel << "\n";
        for (const SettingsKey* key : BUTTON_KEYS)
            for (int button = 1; button <= kButtons; ++button)
                out << bench::ButtonKey(*key, button) << "=" << PanelValue(key, panel, button)
                    << "\n";
        out << "\n";
    }
    return out.str();
}

struct Fixture {
    fs::path dir;
    fs::path file;
    std::string bytes = GeneratedSettings();
    std::vector<std::string> sections, hotkeyKeys;
    // The key that the flush benchmarks change: panel 50's first program.
    std::string changedSection = bench::PanelSection(50),
                changedKey = bench::ButtonKey(PROGRAM_KEY, 1);
    Fixture() {
        // TMPDIR=/dev/shm takes the disk out of the figures and leaves the code's own cost.
        std::string pattern = (fs::temp_directory_path() / "tolvex-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        file = dir / SETTINGS_FILE;
        setenv("TOLVEX_WINDIR", dir.c_str(), 1);
        for (int panel = 1; panel <= kPanels; ++panel)
            sections.push_back(bench::PanelSection(panel));
        for (const SettingsKey* key : HOTKEY_KEYS)
            for (int button = 1; button <= kButtons; ++button)
                hotkeyKeys.push_back(bench::ButtonKey(*key, button));
        Restore();
    }
    ~Fixture() {
        tolvex::ResetProfilesForTests();
        fs::remove_all(dir);
    }
    void Restore() const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        tolvex::ResetProfilesForTests();
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The reads that rebuilding the hotkey table makes: 3 keys, 12 buttons, 99 panels.
int RebuildReads(const Fixture& f) {
    char value[256];
    int total = 0;
    for (const std::string& section : f.sections)
        for (const std::string& key : f.hotkeyKeys)
            total += GetPrivateProfileString(section.c_str(), key.c_str(), "0", value, sizeof value,
                                             SETTINGS_FILE);
    return total;
}

void BM_RebuildReadsWithinOneInput(benchmark::State& state) {
    Fixture& f = fixture();
    f.Restore();
    RebuildReads(f); // loaded at an earlier input
    for (auto _ : state) {
        tolvex::ProfileRevalidate(); // the one identity check this input makes
        benchmark::DoNotOptimize(RebuildReads(f));
    }
    state.counters["reads"] = double(f.sections.size() * f.hotkeyKeys.size());
    state.counters["file_bytes"] = double(f.bytes.size());
    state.counters["file_lines"] = double(std::count(f.bytes.begin(), f.bytes.end(), '\n'));
}
BENCHMARK(BM_RebuildReadsWithinOneInput)->Unit(benchmark::kMicrosecond);

void BM_RebuildReadsIncludingFirstLoad(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        tolvex::ResetProfilesForTests();
        benchmark::DoNotOptimize(RebuildReads(f));
    }
}
BENCHMARK(BM_RebuildReadsIncludingFirstLoad)->Unit(benchmark::kMicrosecond);

#ifdef TOLVEX_HAVE_INIH
int CountEntry(void* user, const char*, const char*, const char*) {
    ++*static_cast<int*>(user);
    return 1;
}

void BM_InihParseOfTheFile(benchmark::State& state) {
    Fixture& f = fixture();
    f.Restore();
    for (auto _ : state) {
        int entries = 0;
        ini_parse(f.file.c_str(), CountEntry, &entries);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_InihParseOfTheFile)->Unit(benchmark::kMicrosecond);

// The two above in one loop, so that the load of a shared machine falls on both alike; the
// counter is the ratio of the rebuild with its first load to the libinih parse.
void BM_RebuildWithFirstLoadAgainstInih(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    f.Restore();
    Clock::duration ours{}, inih{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        tolvex::ResetProfilesForTests();
        benchmark::DoNotOptimize(RebuildReads(f));
        Clock::time_point middle = Clock::now();
        int entries = 0;
        ini_parse(f.file.c_str(), CountEntry, &entries);
        benchmark::DoNotOptimize(entries);
        Clock::time_point end = Clock::now();
        ours += middle - start;
        inih += end - middle;
    }
    state.counters["ratio"] = double(ours.count()) / double(std::max<long>(1, inih.count()));
}
BENCHMARK(BM_RebuildWithFirstLoadAgainstInih)->Unit(benchmark::kMicrosecond);

void BM_InihParseInMemory(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        int entries = 0;
        ini_parse_string(f.bytes.c_str(), CountEntry, &entries);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_InihParseInMemory)->Unit(benchmark::kMicrosecond);
#endif

// The first run: the count and two fresh panels (171 writes), then the flush.
void FirstRunWrites() {
    char section[16], key[16];
    WritePrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY.name, PANEL_COUNT_KEY.fresh,
                              SETTINGS_FILE);
    for (int panel = 1; panel <= FRESH_PANEL_COUNT; ++panel) {
        wsprintf(section, PANEL_SECTION_FORMAT, panel);
        WritePrivateProfileString(section, PANEL_NAME_KEY.name, PANEL_NAME_KEY.fresh,
                                  SETTINGS_FILE);
        for (const SettingsKey* fresh : BUTTON_KEYS)
            for (int button = 1; button <= kButtons; ++button) {
                wsprintf(key, fresh->name, button);
                WritePrivateProfileString(section, key, fresh->fresh, SETTINGS_FILE);
            }
    }
}

void BM_FirstRunWritesAndFlush(benchmark::State& state) {
    Fixture& f = fixture();
    char value[16];
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        GetPrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY.name, PANEL_COUNT_KEY.missing,
                                value, sizeof value, SETTINGS_FILE);
        state.ResumeTiming();
        FirstRunWrites();
        if (!tolvex::ProfileFlush())
            state.SkipWithError("flush failed");
    }
    state.counters["writes"] = 171;
}
BENCHMARK(BM_FirstRunWritesAndFlush)->Unit(benchmark::kMicrosecond);

// One atomic rewrite of the same file: temporary file, fsync, rename, fsync of the folder.
void BM_OneAtomicRewrite(benchmark::State& state) {
    Fixture& f = fixture();
    std::string temporary = (f.dir / ".rewrite.tmp").string();
    for (auto _ : state) {
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (write(fd, f.bytes.data(), f.bytes.size()) != ssize_t(f.bytes.size()))
            state.SkipWithError("write failed");
        fsync(fd);
        close(fd);
        rename(temporary.c_str(), f.file.c_str());
        int dir = open(f.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(dir);
        close(dir);
    }
}
BENCHMARK(BM_OneAtomicRewrite)->Unit(benchmark::kMicrosecond);

// One changed key flushed as the platform does it: the settings lock, the identity check of
// the file and the lock's count of writes, then the rewrite.
void BM_FlushOneChangeUnderTheLock(benchmark::State& state) {
    Fixture& f = fixture();
    f.Restore();
    char value[16];
    GetPrivateProfileString(f.changedSection.c_str(), f.changedKey.c_str(), "", value, sizeof value,
                            SETTINGS_FILE);
    int n = 0;
    for (auto _ : state) {
        WritePrivateProfileString(f.changedSection.c_str(), f.changedKey.c_str(),
                                  ++n % 2 ? "one" : "two", SETTINGS_FILE);
        if (!tolvex::ProfileFlush())
            state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_FlushOneChangeUnderTheLock)->Unit(benchmark::kMicrosecond);

// The same change and rewrite of the same file, without the lock and the checks.
void BM_FlushOneChangeWithoutTheLock(benchmark::State& state) {
    Fixture& f = fixture();
    f.Restore();
    tolvex::ProfileDocument document = tolvex::ParseProfile(f.bytes);
    int n = 0;
    for (auto _ : state) {
        tolvex::SetProfileValue(document, f.changedSection.c_str(), f.changedKey.c_str(),
                                ++n % 2 ? "one" : "two");
        if (!tolvex::ReplaceFileAtomically(f.file.string(), tolvex::SerializeProfile(document)))
            state.SkipWithError("rewrite failed");
    }
}
BENCHMARK(BM_FlushOneChangeWithoutTheLock)->Unit(benchmark::kMicrosecond);

// The two flushes above, one after the other in each iteration, so that the load of a
// shared machine falls on both alike; the counter is the ratio of their times.
void BM_FlushUnderTheLockAgainstWithout(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    f.Restore();
    char value[16];
    GetPrivateProfileString(f.changedSection.c_str(), f.changedKey.c_str(), "", value, sizeof value,
                            SETTINGS_FILE);
    tolvex::ProfileDocument document = tolvex::ParseProfile(f.bytes);
    std::string bare = (f.dir / "Bare.ini").string();
    Clock::duration locked{}, bareTime{};
    int n = 0;
    for (auto _ : state) {
        const char* text = ++n % 2 ? "one" : "two";
        Clock::time_point start = Clock::now();
        WritePrivateProfileString(f.changedSection.c_str(), f.changedKey.c_str(), text,
                                  SETTINGS_FILE);
        bool flushed = tolvex::ProfileFlush();
        Clock::time_point middle = Clock::now();
        tolvex::SetProfileValue(document, f.changedSection.c_str(), f.changedKey.c_str(), text);
        bool rewritten = tolvex::ReplaceFileAtomically(bare, tolvex::SerializeProfile(document));
        Clock::time_point end = Clock::now();
        if (!flushed || !rewritten)
            state.SkipWithError("flush failed");
        locked += middle - start;
        bareTime += end - middle;
    }
    state.counters["ratio"] = double(locked.count()) / double(std::max<long>(1, bareTime.count()));
}
BENCHMARK(BM_FlushUnderTheLockAgainstWithout)->Unit(benchmark::kMicrosecond);

// What the lock adds on its own: take it, read and count a write, give it back.
void BM_SettingsLockTakenAndGiven(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        tolvex::SettingsLock lock(f.dir.string());
        benchmark::DoNotOptimize(lock.CountWrite());
    }
}
BENCHMARK(BM_SettingsLockTakenAndGiven)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
