// The profile calls answer as Windows does wherever a program reading its own file would
// notice: quoted values, defaults, CR line ends, the flush idiom and writes refused at the
// call. One row a case.
#include "platform/win16.h"
#include "test_support.h"
#include "tests/support/without_permission_override.h"

#include <functional>

namespace {

struct ReadRow {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* fallback;
    std::string expected;
};

void PrintTo(const ReadRow& row, std::ostream* out) {
    *out << row.name;
}

const std::string kCrFile = "[s]\rname=cr\rother=2\r[t]\rname=t\r";

const ReadRow kReadRows[] = {
    {"quoted", "[s]\nname2=\"val2\"\n", "s", "name2", "-", "val2"},
    {"quoted_with_blanks_around", "[s]\r\nname2 =  \"val2\" \r\n", "s", "name2", "-", "val2"},
    {"blanks_inside_quotes_kept", "[s]\nq=\" a b \"\n", "s", "q", "-", " a b "},
    {"empty_quotes", "[s]\nq=\"\"\n", "s", "q", "-", ""},
    {"unmatched_opening_quote", "[s]\nname3=\"val3\n", "s", "name3", "-", "\"val3"},
    {"unmatched_closing_quote", "[s]\nname4=val4\"\n", "s", "name4", "-", "val4\""},
    {"lone_quote", "[s]\nq=\"\n", "s", "q", "-", "\""},
    {"quotes_inside", "[s]\nq=a \"b\" c\n", "s", "q", "-", "a \"b\" c"},
    {"default_trailing_blanks_dropped", "[s]\n", "s", "missing", "default  ", "default"},
    {"default_of_blanks_only", "", "s", "k", " \t  ", ""},
    {"default_leading_blanks_kept", "", "s", "k", "  x \t", "  x"},
    {"cr_line_ends", kCrFile, "s", "other", "-", "2"},
    {"cr_line_ends_later_section", kCrFile, "t", "name", "-", "t"},
    {"mixed_line_ends", "[s]\r\na=1\rb=2\nc=3", "s", "b", "-", "2"},
    {"cr_ends_the_value", "[s]\na=1\rb=2\n", "s", "a", "-", "1"},
};

class ProfileConformanceRead : public TempWindowsDirectory,
                               public ::testing::WithParamInterface<ReadRow> {};

TEST_P(ProfileConformanceRead, ReadsAsWindowsDoes) {
    const ReadRow& row = GetParam();
    WriteFileBytes(windir / "Tolvex.ini", row.file);
    char buffer[64];
    int length = GetPrivateProfileString(row.section, row.key, row.fallback, buffer, sizeof buffer,
                                         "Tolvex.ini");
    EXPECT_EQ(std::string(buffer), row.expected);
    EXPECT_EQ(length, int(row.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileConformanceRead, ::testing::ValuesIn(kReadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A write, what it returns, and the file's bytes right after it and after a flush. A write
// refused for good leaves nothing pending; one that cannot reach its file now (a read-only
// folder) stays pending, and a flush once the folder can be written saves it.
struct WriteRow {
    const char* name;
    // Makes the files the row needs and returns the file name the call is given.
    std::function<std::string(const fs::path& root, const fs::path& windir)> prepare;
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    std::string after;   // the file's bytes after the call, before any flush
    std::string flushed; // and after the next flush
    bool unprivileged = false;
    std::string saved = {}; // when not empty: kept, and this once the folder is writable
};

void PrintTo(const WriteRow& row, std::ostream* out) {
    *out << row.name;
}

std::string ReadOnlyFolder(const fs::path& root, const fs::path&) {
    fs::create_directories(root / "ro");
    WriteFileBytes(root / "ro" / "x.ini", "[a]\nk=1\n");
    fs::permissions(root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    return (root / "ro" / "x.ini").string();
}

std::string ThroughAPlainFile(const fs::path& root, const fs::path&) {
    WriteFileBytes(root / "plain", "[a]\nk=1\n");
    return (root / "plain" / "x.ini").string();
}

std::string TolvexIni(const fs::path&, const fs::path& windir, const std::string& bytes) {
    WriteFileBytes(windir / "Tolvex.ini", bytes);
    return (windir / "Tolvex.ini").string();
}

const WriteRow kWriteRows[] = {
    {"flush_idiom_writes_at_once",
     [](const fs::path& root, const fs::path& windir) {
         std::string name = TolvexIni(root, windir, "[a]\nk=1\n");
         WritePrivateProfileString("a", "k", "2", "Tolvex.ini");
         return name;
     },
     nullptr, nullptr, nullptr, TRUE, "[a]\nk=2\n", "[a]\nk=2\n"},
    {"empty_file_name", [](const fs::path&, const fs::path&) { return std::string(); }, "a", "k",
     "v", FALSE, "", ""},
    {"read_only_folder", ReadOnlyFolder, "a", "k", "2", FALSE, "[a]\nk=1\n", "[a]\nk=1\n", true,
     "[a]\nk=2\n"},
    {"path_through_a_plain_file", ThroughAPlainFile, "a", "k", "2", FALSE, "", ""},
    {"quoted_value_keeps_its_quotes",
     [](const fs::path& root, const fs::path& windir) {
         return TolvexIni(root, windir, "[a]\nk=1\n");
     },
     "a", "k", "\"x\"", TRUE, "[a]\nk=1\n", "[a]\nk=\"\"x\"\"\n"},
    {"cr_file_gets_cr_lines",
     [](const fs::path& root, const fs::path& windir) {
         return TolvexIni(root, windir, "[a]\rk=1\r");
     },
     "b", "k", "2", TRUE, "[a]\rk=1\r", "[a]\rk=1\r\r[b]\rk=2\r"},
};

class ProfileConformanceWrite : public TempWindowsDirectory,
                                public ::testing::WithParamInterface<WriteRow> {};

TEST_P(ProfileConformanceWrite, AnswersAsWindowsDoes) {
    const WriteRow& row = GetParam();
    std::string file = row.prepare(root, windir);
    BOOL result;
    bool flushed;
    {
        std::optional<WithoutPermissionOverride> guard;
        if (row.unprivileged)
            guard.emplace();
        result = WritePrivateProfileString(row.section, row.key, row.value, file.c_str());
        EXPECT_EQ(file.empty() ? "" : ReadFileBytes(file), row.after) << "before a flush";
        flushed = tolvex::ProfileFlush();
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(flushed, row.saved.empty()) << "a write refused for good was left pending, or a "
                                             "kept one was dropped";
    EXPECT_EQ(file.empty() ? "" : ReadFileBytes(file), row.flushed) << "after a flush";
    if (!row.saved.empty()) {
        fs::permissions(fs::path(file).parent_path(), fs::perms::owner_all);
        EXPECT_TRUE(tolvex::ProfileFlush());
        EXPECT_EQ(ReadFileBytes(file), row.saved) << "once the folder is writable";
    }
    if (row.value && row.result) {
        tolvex::ResetProfilesForTests();
        char buffer[64];
        GetPrivateProfileString(row.section, row.key, "-", buffer, sizeof buffer, file.c_str());
        EXPECT_STREQ(buffer, row.value) << "read back from the file";
    }
    if (file.empty()) {
        EXPECT_TRUE(fs::is_empty(windir)) << "a file was written for an empty name";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileConformanceWrite, ::testing::ValuesIn(kWriteRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
