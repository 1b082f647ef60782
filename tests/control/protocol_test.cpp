// Request and reply lines of the control protocol, in this process.
#include "platform/control/control.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// The first tests call the control protocol's functions directly: request lines are parsed into
// verb, words and numbers, and replies are written as one line and parsed back. The later ones
// check how the socket's path and name follow from an option, the environment and the display.
// Those change environment variables of the whole process, so their fixture sets the starting
// values before each test and gives it a runtime folder of its own.
struct RequestCase {
    std::string line;
    std::string refusal; // part of the reason; empty: accepted
};

// The cases sit close to the limits: panel 99 passes but button 13 does not, and 0000000001 is
// refused although its value is in range. Blanks around the words and a closing carriage return
// are accepted.
TEST(ControlProtocol, RequestsAreCheckedByBytesVerbAndArguments) {
    const RequestCase cases[] = {
        {"status", ""},
        {"press 1 3", ""},
        {"  press\t99   12  ", ""},
        {"panel 7\r", ""},
        {"", "empty request"},
        {" \t ", "empty request"},
        {std::string(1025, 'a'), "longer than 1024 bytes"},
        {"status" + std::string(1018, ' '), ""}, // 1,024 bytes in all
        {std::string("sta\0tus", 7), "NUL byte"},
        {"status \xC3\xA9", "not ASCII"},
        {"status \x1B[2J", "control character"},
        {"frobnicate", "unknown verb \"frobnicate\""},
        {"press 1", "usage: press PANEL BUTTON"},
        {"press 1 2 3", "usage: press PANEL BUTTON"},
        {"status now", "usage: status"},
        {"press 0 3", "PANEL must be a number from 1 to 99, not \"0\""},
        {"press 1 13", "BUTTON must be a number from 1 to 12"},
        {"press 1 -3", "BUTTON must be a number"},
        {"panel 1e2", "N must be a number"},
        {"panel 0000000001", "N must be a number"},
        {"STATUS", "unknown verb"},
        {"qq\\zz", "unknown verb \"qq\\zz\""},
        {"panel 1\\", "N must be a number from 1 to 99, not \"1\\\""},
    };
    for (const RequestCase& c : cases) {
        std::string reason;
        std::optional<control::Request> request = control::ParseRequest(c.line, &reason);
        if (c.refusal.empty()) {
            EXPECT_TRUE(request) << c.line << ": " << reason;
        } else {
            EXPECT_FALSE(request) << c.line;
            // Only part of the reason is compared, so a case may give as little of the text as it
            // needs to tell one refusal from another.
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.line << ": " << reason;
            // A reason travels in a reply as plain ASCII whatever the request held, and
            // reads back as it was.
            for (char ch : control::ErrorReply(reason))
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.line;
            std::optional<control::Reply> reply = control::ParseReply(control::ErrorReply(reason));
            ASSERT_TRUE(reply) << c.line;
            EXPECT_EQ(reply->items, std::vector<std::string>{reason}) << c.line;
        }
    }
}

TEST(ControlProtocol, ARequestKeepsItsWordsAndNumbers) {
    std::string reason;
    std::optional<control::Request> request = control::ParseRequest("press  12\t3", &reason);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->verb, "press");
    EXPECT_EQ(request->arguments, (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(request->numbers, (std::vector<long>{12, 3}));
    // Writing the request out again puts single spaces between the words, whatever blanks the line
    // had.
    EXPECT_EQ(control::RequestLine(*request), "press 12 3");
}

// The host posts a combination as the protocol read it: the virtual key, then the modifier
// bits of the hotkey table (alt 1, shift 2, ctrl 4).
TEST(ControlProtocol, AKeyRequestCarriesItsKeyAndModifiers) {
    // A letter's virtual key is its capital in ASCII, so q gives 'Q'. Ctrl and alt together give 4
    // | 1 = 5, and a key alone gives 0. Case does not matter in the names.
    const std::pair<const char*, std::vector<long>> cases[] = {
        {"key ctrl+alt+q", {'Q', 4 | 1}},
        {"key Shift+F9", {0x78, 2}},
        {"key f9", {0x78, 0}},
    };
    for (const auto& [line, numbers] : cases) {
        std::string reason;
        std::optional<control::Request> request = control::ParseRequest(line, &reason);
        ASSERT_TRUE(request) << line << ": " << reason;
        EXPECT_EQ(request->numbers, numbers) << line;
    }
}

TEST(ControlProtocol, RepliesCarryAnyBytesAsAsciiAndBack) {
    // The items hold what a line could lose: bytes outside ASCII, a backslash, a tab, a line
    // break, and an empty item at the end.
    const std::vector<std::string> items = {"pid 12", "settings /home/j\xC3\xB6rg/a\\b\tc\nd", ""};
    std::string line = control::OkReply(items);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A tab is the one control character the line may hold as it is. The tab inside the second
    // item must still come back as part of that item and not split it.
    for (char c : line)
        EXPECT_TRUE(c == '\t' || (c >= 0x20 && c < 0x7F)) << line;
    std::optional<control::Reply> reply = control::ParseReply(line);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(reply->items, items);

    reply = control::ParseReply(control::ErrorReply("no panel 7\tat all"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->items, std::vector<std::string>{"no panel 7\tat all"});

    reply = control::ParseReply("ok");
    ASSERT_TRUE(reply);
    // A bare ok carries no items at all, which differs from carrying one empty item.
    EXPECT_TRUE(reply->ok && reply->items.empty());
    // These fail for different reasons: no known first word, a word that merely begins with ok, an
    // error without a reason, an escape with one hex digit, and an unknown escape.
    for (const char* garbled : {"", "okay", "error", "ok bad\\x4", "ok bad\\q00", "fine"})
        EXPECT_FALSE(control::ParseReply(garbled)) << garbled;
}

} // namespace

namespace {

class SocketPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTemporaryDirectory("tolvex-place");
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        // A value inherited from the caller, or left by an earlier test, would win over the
        // runtime folder. TearDown does not clear this variable, so it is cleared here.
        unsetenv("TOLVEX_SOCKET");
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        RemoveDirectoryTree(root_);
    }
    std::string root_;
};

TEST_F(SocketPlaceTest, TheSocketLivesInAPrivateFolderNamedForTheDisplay) {
    std::string error;
    // Nothing in the test makes the tolvex folder; asking for the path creates it, and the mode is
    // checked below.
    EXPECT_EQ(control::SocketPath("", "x11:5", &error), root_ + "/tolvex/x11:5") << error;
    struct stat info;
    ASSERT_EQ(stat((root_ + "/tolvex").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(control::SocketPath("/elsewhere/s", "x11:5", &error), "/elsewhere/s");
    setenv("TOLVEX_SOCKET", "/from/variable", 1);
    EXPECT_EQ(control::SocketPath("", "x11:5", &error), "/from/variable");
    // The order of choice is the option, then TOLVEX_SOCKET, then the runtime folder: here the
    // variable is still set and the option wins.
    EXPECT_EQ(control::SocketPath("/option", "x11:5", &error), "/option");
}

TEST_F(SocketPlaceTest, AFolderOthersCanEnterIsRefused) {
    ASSERT_EQ(mkdir((root_ + "/tolvex").c_str(), 0755), 0);
    // The umask may take bits away from the mode given to mkdir, for example 0755 down to 0700
    // under 077. Setting the mode again makes sure that others can enter.
    ASSERT_EQ(chmod((root_ + "/tolvex").c_str(), 0755), 0);
    std::string error;
    EXPECT_EQ(control::SocketPath("", "headless", &error), "");
    EXPECT_NE(error.find("mode 0700"), std::string::npos) << error;
}

TEST_F(SocketPlaceTest, DisplaysAreNamedWithoutTheirScreen) {
    setenv("DISPLAY", ":7.1", 1);
    // The screen after the dot is dropped, so :7.0 and :7.1 share one name.
    EXPECT_EQ(control::DisplaySocketName("x11"), "x11:7");
    EXPECT_EQ(control::DisplaySocketName("headless"), "headless");
    setenv("DISPLAY", "host/unix:7", 1);
    // The slash becomes an underscore, so the name stays a single file name within the folder.
    EXPECT_EQ(control::DisplaySocketName(""), "x11host_unix:7");
    unsetenv("DISPLAY");
    // Without DISPLAY the name is headless even when x11 is asked for.
    EXPECT_EQ(control::DisplaySocketName("x11"), "headless");
}

} // namespace
