// Saves that cannot reach the disk under a running host: a read-only settings folder and a
// small tmpfs that fills up or turns read-only, with the host run as an ordinary user for
// whom file modes hold; and a full disk while a notification server listens. Every failure
// is told once for its run, the change is kept, and it is saved once the disk takes it.
#include "tests/hardening/hardening_support.h"
#include "tests/support/bus_peer.h"
#include "tests/support/host_process.h"
#include "tests/support/other_users.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/small_file_system.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kKept[] = "; the change is kept and saved when possible\n";
const char kSavedAgain[] = "Tolvex.ini: saved, with the changes kept since the failure\n";

// Set INI of button 1 with a new label, the configuration dialog left open.
std::string SetLabel(const std::string& label) {
    return "type CUSTOMDLG 434 \"" + label + "\"\nclick CUSTOMDLG 437\n";
}

class SaveFailureTest : public HardeningTest {
  protected:
    void SetUp() override {
        HardeningTest::SetUp();
        settings_ = LinuxSettingsTextWithEveryHotkeyKey(2);
    }

    // A settings folder of the user's own with a settings and a table file in it.
    std::string OwnFolder(const OtherUser& user, const std::string& folder) {
        fs::create_directories(folder);
        WriteSettingsAndTableIn(folder);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0);
        EXPECT_EQ(chown(folder.c_str(), user.uid, user.gid), 0);
        return folder;
    }
    void WriteSettingsAndTableIn(const std::string& folder) {
        WriteFileBytes(folder + "/Tolvex.ini", settings_);
        WriteFileBytes(folder + "/tl.tl", TableFileBytes(2));
    }

    // The host as user, its script from a pipe, with a control socket in a folder of the
    // user's own.
    std::unique_ptr<HostProcess> StartHostAs(const OtherUser& user, const std::string& windir) {
        bin_ = root_ + "/bin";
        CopyBuildForOtherUsers(bin_);
        std::string run = root_ + "/run";
        fs::create_directories(run);
        EXPECT_EQ(chown(run.c_str(), user.uid, user.gid), 0);
        chmod(run.c_str(), 0700);
        socket_ = run + "/control";
        return std::make_unique<HostProcess>(AsUser(user, bin_, "tolvex-host",
                                                    {"--display", "headless", "--windir", windir,
                                                     "--socket", socket_, "--script", "-"}),
                                             Environment{}, root_);
    }
    ProgramRun CtlAs(const OtherUser& user, const std::vector<std::string>& words) {
        std::vector<std::string> args = {"--socket", socket_};
        args.insert(args.end(), words.begin(), words.end());
        return RunProgram(AsUser(user, bin_, "tolvex-ctl", args));
    }

    std::string settings_;
    std::string bin_, socket_;
};

bool ErrorsHold(HostProcess& host, const std::string& text, int times = 1) {
    return WaitUntilTrue([&] { return Occurrences(host.Errors(), text) >= times; }, 20);
}

TEST_F(SaveFailureTest, ReadOnlyFolderIsToldKeepsTheChangesAndSavesThemOnceWritable) {
    auto users = TwoOtherUsers();
    if (!users)
        GTEST_SKIP() << "needs root, to run the host as an ordinary user";
    const OtherUser& user = users->first;
    std::string folder = OwnFolder(user, root_ + "/settings");
    chmod(folder.c_str(), 0555);
    auto host = StartHostAs(user, folder);
    host->Send("click PANBAR 1537\n" + SetLabel("Kept"));
    std::string told = folder + "/Tolvex.ini: cannot save: Permission denied" + kKept;
    ASSERT_TRUE(ErrorsHold(*host, told)) << host->Errors();

    ProgramRun top = CtlAs(user, {"top", "on"});
    EXPECT_EQ(top.status, 1) << top.err;
    EXPECT_EQ(top.err, "tolvex-ctl: cannot write " + folder +
                           "/Tolvex.ini: Permission denied; the change is kept and saved when "
                           "possible\n");
    host->Send(SetLabel("Kept too") + "dump CUSTOMDLG\n");
    ASSERT_TRUE(host->WaitForOutput("window CUSTOMDLG"));
    EXPECT_EQ(Occurrences(host->Errors(), told), 1) << "once for the run: " << host->Errors();
    EXPECT_EQ(ReadFileBytes(folder + "/Tolvex.ini"), settings_);

    // The next input after the folder can be written again saves every change kept.
    chmod(folder.c_str(), 0755);
    host->Send("click CUSTOMDLG 1\n");
    ASSERT_TRUE(ErrorsHold(*host, folder + "/" + kSavedAgain)) << host->Errors();
    std::string saved = ReadFileBytes(folder + "/Tolvex.ini");
    EXPECT_EQ(Occurrences(saved, "button1=Kept too\n"), 1) << saved;
    EXPECT_EQ(Occurrences(saved, "alwaysontop=1\n"), 1) << saved;

    // A change kept until the bar ends is saved by its last flush.
    chmod(folder.c_str(), 0555);
    ASSERT_EQ(CtlAs(user, {"top", "off"}).status, 1);
    ASSERT_EQ(CtlAs(user, {"status"}).status, 0); // served after the flush that failed
    chmod(folder.c_str(), 0755);
    host->CloseInput();
    EXPECT_EQ(host->Wait(), std::optional<int>(0)) << host->Errors();
    EXPECT_EQ(Occurrences(ReadFileBytes(folder + "/Tolvex.ini"), "alwaysontop=0\n"), 1);
}

TEST_F(SaveFailureTest, AHostEndingWithChangesUnsavedNamesHowManyAndEndsWithStatus3) {
    auto users = TwoOtherUsers();
    if (!users)
        GTEST_SKIP() << "needs root, to run the host as an ordinary user";
    const OtherUser& user = users->first;
    std::string folder = OwnFolder(user, root_ + "/settings");
    chmod(folder.c_str(), 0555);
    auto host = StartHostAs(user, folder);
    host->Send("click PANBAR 1537\n" + SetLabel("Lost") + "type CUSTOMDLG 435 \"lostprog\"\n" +
               "click CUSTOMDLG 437\nclick CUSTOMDLG 1\n");
    host->CloseInput();
    EXPECT_EQ(host->Wait(), std::optional<int>(3)) << host->Errors();
    EXPECT_EQ(Occurrences(host->Errors(), folder + "/Tolvex.ini: 2 changes not saved\n"), 1)
        << host->Errors();
    EXPECT_EQ(ReadFileBytes(folder + "/Tolvex.ini"), settings_);
}

TEST_F(SaveFailureTest, FullThenReadOnlyFileSystemIsToldForEachRunAndSavedAfterwards) {
    auto users = TwoOtherUsers();
    if (!users)
        GTEST_SKIP() << "needs root, to mount a tmpfs and run the host as an ordinary user";
    const OtherUser& user = users->first;
    std::string folder = root_ + "/small";
    fs::create_directories(folder);
    SmallFileSystem small;
    std::string why;
    // Room for the two files, the lock file and one page more, which the filler takes.
    if (!small.Mount(folder, 32, user.uid, user.gid, &why))
        GTEST_SKIP() << why;
    OwnFolder(user, folder);
    small.Fill();
    auto host = StartHostAs(user, folder);
    host->Send("click PANBAR 1537\n" + SetLabel("Full"));
    std::string full = folder + "/Tolvex.ini: cannot save: No space left on device" + kKept;
    ASSERT_TRUE(ErrorsHold(*host, full)) << host->Errors();
    EXPECT_EQ(ReadFileBytes(folder + "/Tolvex.ini"), settings_);

    small.Empty();
    host->Send("focus CUSTOMDLG 435\n"); // an input: the flush comes before the next one
    ASSERT_TRUE(ErrorsHold(*host, folder + "/" + kSavedAgain)) << host->Errors();
    EXPECT_EQ(Occurrences(ReadFileBytes(folder + "/Tolvex.ini"), "button1=Full\n"), 1);

    ASSERT_TRUE(small.ReadOnly(true));
    host->Send(SetLabel("Read-only"));
    std::string readOnly = folder + "/Tolvex.ini: cannot save: Read-only file system" + kKept;
    ASSERT_TRUE(ErrorsHold(*host, readOnly)) << host->Errors();
    ASSERT_TRUE(small.ReadOnly(false));
    host->Send("click CUSTOMDLG 1\n");
    ASSERT_TRUE(ErrorsHold(*host, folder + "/" + kSavedAgain, 2)) << host->Errors();
    EXPECT_EQ(Occurrences(ReadFileBytes(folder + "/Tolvex.ini"), "button1=Read-only\n"), 1);
    host->CloseInput();
    EXPECT_EQ(host->Wait(), std::optional<int>(0)) << host->Errors();
}

// A notification server of the test's own on a session bus of its own counts the calls.
class NotificationServer {
  public:
    bool Start(const std::string& folder, std::string* why) {
        fs::create_directories(folder);
        if (!bus_.Start(folder, why))
            return false;
        return peer_.Start(
            bus_.Address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            [this](sd_bus_message* call) { return Answer(call); }, why);
    }
    const std::string& Address() const { return bus_.Address(); }
    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> hold(peer_.Mutex());
        return bodies_;
    }

  private:
    int Answer(sd_bus_message* call) {
        const char *application, *icon, *summary, *body;
        uint32_t replaces;
        if (!sd_bus_message_is_method_call(call, nullptr, "Notify") ||
            sd_bus_message_read(call, "susss", &application, &replaces, &icon, &summary, &body) < 0)
            return -EINVAL;
        bodies_.push_back(std::string(summary) + ": " + body);
        return sd_bus_reply_method_return(call, "u", uint32_t(bodies_.size()));
    }

    PrivateSessionBus bus_;
    BusPeer peer_;
    std::vector<std::string> bodies_;
};

TEST_F(SaveFailureTest, TheDesktopIsToldOnceForEachRunOfFailures) {
    if (!PrivateSessionBus::Available())
        GTEST_SKIP() << "dbus-daemon not found (tools/setup-packages.sh installs it)";
    NotificationServer server;
    std::string why;
    ASSERT_TRUE(server.Start(root_ + "/bus", &why)) << why;
    WriteSettingsAndTableIn(windir_);
    std::string flag = root_ + "/disk-full";
    WriteFileBytes(flag, "");
    HostProcess host(
        {BinPath("tolvex-host"), "--display", "headless", "--windir", windir_, "--script", "-"},
        {{"DBUS_SESSION_BUS_ADDRESS", server.Address()},
         {"LD_PRELOAD", BinPath("tolvex-enospc.so")},
         {"TOLVEX_DISK_FULL_FLAG", flag},
         {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}},
        root_);
    // Two failures of one run, and nothing modal on the headless display.
    host.Send("click PANBAR 1537\n" + SetLabel("One") + SetLabel("Two") + "expect-closed MSGBOX\n");
    std::string told = Win("Tolvex.ini") + ": cannot save: No space left on device" + kKept;
    ASSERT_TRUE(ErrorsHold(host, told)) << host.Errors();
    ASSERT_TRUE(WaitUntilTrue([&] { return server.Bodies().size() == 1; })) << host.Errors();
    EXPECT_EQ(server.Bodies()[0], "Tolvex cannot save its settings: " + Win("Tolvex.ini") +
                                      ": cannot save: No space left on device; the change is "
                                      "kept and saved when possible");
    // Saved, then a new run of failures: told again. Messages of one connection arrive in
    // order, so a second notice of the first run would come before this one.
    std::remove(flag.c_str());
    host.Send("focus CUSTOMDLG 435\n");
    ASSERT_TRUE(ErrorsHold(host, Win(kSavedAgain))) << host.Errors();
    WriteFileBytes(flag, "");
    host.Send(SetLabel("Three") + "expect-closed MSGBOX\n");
    ASSERT_TRUE(ErrorsHold(host, told, 2)) << host.Errors();
    ASSERT_TRUE(WaitUntilTrue([&] { return server.Bodies().size() >= 2; })) << host.Errors();
    EXPECT_EQ(server.Bodies().size(), 2u);
    std::remove(flag.c_str());
    host.Send("click CUSTOMDLG 1\n");
    host.CloseInput();
    EXPECT_EQ(host.Wait(), std::optional<int>(0)) << host.Errors();
    EXPECT_EQ(Occurrences(ReadFileBytes(Win("Tolvex.ini")), "button1=Three\n"), 1);
}

} // namespace
