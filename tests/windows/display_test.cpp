// Choosing the display.
#include "platform/headless/headless.h"
#include "windows_fixture.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace windows_test;

namespace {

// A display that no server answers, whatever else runs on the machine: a TCP port of our
// own, bound but not listening, where a connection is refused at once. Display N is port
// 6000 + N.
class RefusingDisplay {
  public:
    // The port is left at 0 in the address, so the system picks a free one on the loopback
    // interface, and getsockname reads back which. If a step fails, port_ stays 0.
    RefusingDisplay() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    // The port is held only as long as this object lives, so it must outlast the attempts to
    // connect.
    ~RefusingDisplay() {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;

    bool Held() const { return port_ > 6000; }
    std::string Name() const { return "127.0.0.1:" + std::to_string(port_ - 6000); }

  private:
    int fd_;
    int port_ = 0;
};

class DisplayChoiceTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The old values are saved before anything is changed or can fail, because TearDown
        // restores them even after a failed assertion in SetUp.
        Keep("DISPLAY", &display_);
        Keep("TOLVEX_DISPLAY", &tolvexDisplay_);
        unsetenv("DISPLAY");
        unsetenv("TOLVEX_DISPLAY");
        // A display that cannot start is given up on at once.
        setenv("TOLVEX_X11_CONNECT_MS", "0", 1);
        ASSERT_TRUE(refusing_.Held()) << "no port of our own for a display without a server";
    }
    void TearDown() override {
        Restore("DISPLAY", display_);
        Restore("TOLVEX_DISPLAY", tolvexDisplay_);
        unsetenv("TOLVEX_X11_CONNECT_MS");
        WindowsTest::TearDown();
    }
    RefusingDisplay refusing_;

  private:
    static void Keep(const char* name, std::optional<std::string>* value) {
        // The value is copied because later changes to the environment may invalidate the pointer.
        // An unset variable is kept apart from an empty one, so Restore can unset it again.
        const char* set = std::getenv(name);
        *value = set ? std::optional<std::string>(set) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> display_, tolvexDisplay_;
};

TEST_F(DisplayChoiceTest, HeadlessWithoutAnXServer) {
    // The empty name means no display was asked for, and neither variable offers one.
    ASSERT_TRUE(tolvex::StartDisplay("", nullptr));
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, TheVariableNamesTheDisplay) {
    setenv("TOLVEX_DISPLAY", "headless", 1);
    // DISPLAY names a server too, so the test shows that TOLVEX_DISPLAY takes precedence.
    setenv("DISPLAY", refusing_.Name().c_str(), 1);
    ASSERT_TRUE(tolvex::StartDisplay("", nullptr));
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, AnX11DisplayThatCannotStartFallsBackOnlyWhenNotAskedFor) {
    setenv("DISPLAY", refusing_.Name().c_str(), 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(tolvex::StartDisplay("", tolvex::ScriptFromText("expect-open FORM\n", "t")));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(tolvex::CurrentHeadlessDisplay(), nullptr);
    EXPECT_NE(said.find("x11 display cannot start"), std::string::npos) << said;
    EXPECT_NE(said.find("using the headless display"), std::string::npos) << said;
    // The script survived the failed attempt.
    CreateDialogIndirect(0, &kForm, 0, nullptr);
    // The loop plays "expect-open FORM", the script given to StartDisplay before the X11 attempt
    // failed.
    RunMessageLoop();

    // The headless display is removed first, so the last check shows that the failed request
    // installed none.
    tolvex::SetDisplay(nullptr);
    testing::internal::CaptureStderr();
    // Asked for by name, x11 must fail outright instead of being replaced by the headless display.
    EXPECT_FALSE(tolvex::StartDisplay("x11", nullptr));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("using the headless display"), std::string::npos) << said;
    EXPECT_EQ(tolvex::CurrentDisplay(), nullptr);
}

TEST_F(DisplayChoiceTest, AnUnknownDisplayIsRefused) {
    testing::internal::CaptureStderr();
    // An unknown name does not fall back either; the message quotes it.
    EXPECT_FALSE(tolvex::StartDisplay("vga", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown display \"vga\""),
              std::string::npos);
}

} // namespace
