// What one user can do to another through a settings folder they share: links planted in
// place of the lock file, the table file and the settings file, and a folder that others
// may change. Two ordinary users: the victim runs the host and the tools, the other plants.
#include "tests/hardening/hardening_support.h"
#include "tests/support/host_process.h"
#include "tests/support/other_users.h"
#include "tests/support/text_parts.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kSecret[] = "the victim's own words\n";

class PlantedLinkTest : public HardeningTest {
  protected:
    void SetUp() override {
        HardeningTest::SetUp();
        users_ = TwoOtherUsers();
        if (!users_)
            GTEST_SKIP() << "needs root, to act as two ordinary users";
        bin_ = root_ + "/bin";
        CopyBuildForOtherUsers(bin_);
        // The victim's own file, which no program of the victim's may change unasked.
        fs::create_directories(root_ + "/home");
        Own(Victim(), root_ + "/home");
        secret_ = root_ + "/home/secret";
        WriteFileBytes(secret_, kSecret);
        Own(Victim(), secret_);
    }
    const OtherUser& Victim() const { return users_->first; }
    const OtherUser& Other() const { return users_->second; }
    void Own(const OtherUser& user, const std::string& path) const {
        EXPECT_EQ(lchown(path.c_str(), user.uid, user.gid), 0);
    }
    // A folder that both users may write, as /tmp is: sticky, so that each keeps their own.
    std::string SharedFolder(mode_t mode = 01777, const OtherUser* owner = nullptr) {
        std::string folder = root_ + "/shared";
        fs::create_directories(folder);
        chmod(folder.c_str(), mode);
        if (owner)
            Own(*owner, folder);
        return folder;
    }
    void Plant(const std::string& link, const std::string& target) const {
        fs::create_symlink(target, link);
        Own(Other(), link);
    }
    ProgramRun RunAs(const OtherUser& user, const std::string& program,
                     const std::vector<std::string>& args) {
        // tolvex-ini asks no bar of the machine's to reload; a scripted host takes no socket.
        Environment env;
        if (program != "tolvex-host")
            env["TOLVEX_SOCKET"] = root_ + "/none";
        return RunProgram(AsUser(user, bin_, program, args), env);
    }
    // The victim's host on folder, through the notices of the files it finds missing.
    ProgramRun VictimsHost(const std::string& folder, const std::string& script) {
        std::string path = root_ + "/script.tsc";
        WriteFileBytes(path, script);
        chmod(path.c_str(), 0644);
        return RunAs(Victim(), "tolvex-host",
                     {"--display", "headless", "--windir", folder, "--script", path});
    }

    std::optional<std::pair<OtherUser, OtherUser>> users_;
    std::string bin_, secret_;
};

TEST_F(PlantedLinkTest, ALockFileLinkedToTheVictimsFileIsNeverWrittenThrough) {
    std::string shared = SharedFolder();
    Plant(shared + "/.tolvex.lock", secret_);
    ProgramRun run =
        RunAs(Victim(), "tolvex-ini", {"--file", shared + "/mine.ini", "set", "a", "k", "v"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "tolvex-ini: cannot lock " + shared + "/.tolvex.lock: a symbolic link\n");
    EXPECT_EQ(ReadFileBytes(secret_), kSecret);
}

TEST_F(PlantedLinkTest, ATableFileLinkedToTheVictimsFileIsNeitherReadNorReplaced) {
    std::string shared = SharedFolder();
    WriteFileBytes(shared + "/Tolvex.ini", LinuxSettingsText(2));
    Own(Victim(), shared + "/Tolvex.ini");
    Plant(shared + "/tl.tl", secret_);
    ProgramRun run = VictimsHost(shared, "click MSGBOX 1\nexpect PANBAR 1540 \"L1.1\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Occurrences(run.err, shared + "/tl.tl: cannot read: a symbolic link; the defaults "
                                            "are used and nothing is written over it\n"),
              1)
        << run.err;
    EXPECT_EQ(ReadFileBytes(secret_), kSecret);
    EXPECT_TRUE(fs::is_symlink(shared + "/tl.tl"));
}

TEST_F(PlantedLinkTest, ASettingsFileLinkedByAnotherUserIsNotFollowed) {
    std::string shared = SharedFolder();
    Plant(shared + "/Tolvex.ini", secret_);
    std::string refused = shared + "/Tolvex.ini: cannot read: a symbolic link of another user's; "
                                   "the defaults are used and nothing is written over it\n";
    ProgramRun run = VictimsHost(shared, "click MSGBOX 1\nclick MSGBOX 1\n");
    EXPECT_EQ(run.status, 3) << run.err; // the first run in memory only
    EXPECT_EQ(Occurrences(run.err, refused), 1) << run.err;
    run = RunAs(Victim(), "tolvex-ini", {"--file", shared + "/Tolvex.ini", "set", "a", "k", "v"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolvex-ini: cannot read " + shared +
                           "/Tolvex.ini: a symbolic link of another user's\n");
    EXPECT_EQ(ReadFileBytes(secret_), kSecret);
}

// A dotfile manager links the settings file to the user's own copy: followed and written
// through, the link kept. A link of the user's own to another user's file is not followed.
TEST_F(PlantedLinkTest, TheUsersOwnLinkToTheirOwnFileIsFollowed) {
    std::string folder = root_ + "/home/config";
    fs::create_directories(folder);
    Own(Victim(), folder);
    std::string kept = root_ + "/home/dotfiles.ini";
    WriteFileBytes(kept, "[a]\nk=1\n");
    Own(Victim(), kept);
    fs::create_symlink(kept, folder + "/Tolvex.ini");
    Own(Victim(), folder + "/Tolvex.ini");
    ProgramRun run =
        RunAs(Victim(), "tolvex-ini", {"--file", folder + "/Tolvex.ini", "set", "a", "k", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(kept), "[a]\nk=2\n");
    EXPECT_TRUE(fs::is_symlink(folder + "/Tolvex.ini"));

    std::string others = root_ + "/others.ini";
    WriteFileBytes(others, "[a]\nk=theirs\n");
    Own(Other(), others);
    fs::remove(folder + "/Tolvex.ini");
    fs::create_symlink(others, folder + "/Tolvex.ini");
    Own(Victim(), folder + "/Tolvex.ini");
    run = RunAs(Victim(), "tolvex-ini", {"--file", folder + "/Tolvex.ini", "get", "a", "k"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolvex-ini: cannot read " + folder +
                           "/Tolvex.ini: a symbolic link to a file of another user's\n");
}

// A folder that another user owns and anyone may write, without the sticky bit: anyone can
// replace the settings there. Refused by every program; with the sticky bit it is not.
TEST_F(PlantedLinkTest, ASettingsFolderOthersMayChangeIsRefused) {
    std::string shared = SharedFolder(0777, &Other());
    std::string line = "the settings folder " + shared +
                       " may be written by other users and is not yours (mode 0777, owner uid " +
                       std::to_string(Other().uid) + "): refused\n";
    ProgramRun ini =
        RunAs(Victim(), "tolvex-ini", {"--file", shared + "/Tolvex.ini", "get", "a", "k"});
    EXPECT_EQ(ini.status, 2);
    EXPECT_EQ(ini.err, "tolvex-ini: " + line);
    ProgramRun inspect = RunAs(Victim(), "tolvex-inspect", {"--windir", shared});
    EXPECT_EQ(inspect.status, 2);
    EXPECT_EQ(inspect.err, "tolvex-inspect: " + line);
    ProgramRun host = VictimsHost(shared, "");
    EXPECT_EQ(host.status, 2);
    EXPECT_EQ(host.err, "tolvex-host: " + line);
    EXPECT_TRUE(fs::is_empty(shared)) << "something was written there";

    chmod(shared.c_str(), 01777);
    ini = RunAs(Victim(), "tolvex-ini", {"--file", shared + "/Tolvex.ini", "set", "a", "k", "v"});
    EXPECT_EQ(ini.status, 0) << ini.err;
}

} // namespace
