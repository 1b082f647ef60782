// The parts of the compositor route that need no compositor: key names and combinations,
// the user's bindings read from a sway configuration, the binding's own command, the
// table file's enabled hotkeys, and the IPC framing against a peer of the test's own.
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/key_names.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_ipc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_file_bytes.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tolvex::compositor;

namespace {

TEST(CompositorKeyNames, EachNamedKeyAndModifierSetComesBackFromItsText) {
    int named = 0;
    for (unsigned key = 1; key < 256; ++key) {
        const std::vector<std::string>& names = KeysymNames(uint16_t(key));
        if (names.empty())
            continue;
        ++named;
        for (const std::string& name : names)
            EXPECT_EQ(KeyOfName(name), key) << name;
        for (uint16_t modifiers = 0; modifiers <= 7; ++modifiers) {
            Combo combo{uint16_t(key), modifiers};
            EXPECT_EQ(ParseCombo(ComboText(combo)), combo) << ComboText(combo);
        }
    }
    // Letters, digits, F1 to F16, keypad digits and the table's editing, navigation,
    // keypad and punctuation keys.
    EXPECT_EQ(named, 26 + 10 + 16 + 10 + 38);
}

TEST(CompositorKeyNames, KeysAreNamedAsTheX11DisplayReadsThem) {
    struct Case {
        uint16_t key;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {'Q', {"q"}},
        {'7', {"7"}},
        {0x70, {"F1"}},
        {0x7F, {"F16"}},
        {0x0D, {"Return", "KP_Enter"}},
        {0x24, {"Home", "KP_Home"}},
        {0x2E, {"Delete", "KP_Delete"}},
        {0x60, {"KP_0"}},
        {0x6E, {"KP_Decimal"}},
        {0xDE, {"apostrophe"}},
        {0x10, {}}, // Shift is a modifier, never a key of its own here
        {0x80, {}}, // F17 and above have no code in the table
    };
    for (const Case& test : cases)
        EXPECT_EQ(KeysymNames(test.key), test.names) << test.key;
}

TEST(CompositorKeyNames, CombinationTextsAreReadOrRefused) {
    struct Case {
        const char* text;
        std::optional<Combo> combo;
    };
    const Case cases[] = {
        {"ctrl+alt+q", Combo{'Q', kCtrl | kAlt}},
        {"Control+Mod1+Shift+F9", Combo{0x78, kCtrl | kAlt | kShift}},
        {"shift+shift+home", Combo{0x24, kShift}},
        {"enter", Combo{0x0D, 0}},
        {"KP_Enter", Combo{0x0D, 0}},
        {"esc", Combo{0x1B, 0}},
        {"f16", Combo{0x7F, 0}},
        {"", std::nullopt},
        {"ctrl+", std::nullopt},
        {"+q", std::nullopt},
        {"ctrl++q", std::nullopt},
        {"q+ctrl", std::nullopt},
        {"super+q", std::nullopt},
        {"f17", std::nullopt},
        {"ctrl+alt", std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseCombo(test.text), test.combo) << test.text;
}

TEST(SwayBindings, TheUsersDefaultModeBindingsAreFoundInTheirNormalForm) {
    const std::string config = "# my config\n"
                               "set $mod Mod4\n"
                               "set $term foot\n"
                               "bindsym $mod+Return exec $term\n"
                               "  bindsym --release --no-warn Ctrl+Q exec grim\n"
                               "bindcode 24 exec nothing-of-ours\n"
                               "mode \"resize\" {\n"
                               "    bindsym Left resize shrink width 10px\n"
                               "    bindsym { \n"
                               "        F9 exec nothing\n"
                               "    }\n"
                               "}\n"
                               "bindsym {\n"
                               "    Alt+F1 exec a\n"
                               "    Shift+Control+x exec b\n"
                               "}\n"
                               "bar {\n"
                               "    status_command date\n"
                               "}\n"
                               "bindsym F10 exec c\n";
    std::set<std::string> expected = {"mod4+return", "ctrl+q", "mod1+f1", "ctrl+shift+x", "f10"};
    EXPECT_EQ(ConfiguredCombos(config), expected);
    EXPECT_EQ(NormalCombo(SwayCombo(kCtrl | kAlt | kShift, "q")), "ctrl+mod1+shift+q");
    EXPECT_EQ(NormalCombo("Shift+Mod1+Control+Q"), "ctrl+mod1+shift+q");
}

TEST(SwayBindings, OnlyOurOwnNopCommandNamesACombination) {
    EXPECT_EQ(NopCommand({0x51, 5}), "nop tolvex 81 5");
    EXPECT_EQ(ComboOfNop("nop tolvex 81 5"), (Combo{0x51, 5}));
    EXPECT_EQ(ComboOfNop("nop   tolvex 120 0"), (Combo{0x78, 0}));
    for (const char* other : {"nop tolvex 81", "nop tolvex 81 8", "nop tolvex 0 1",
                              "nop tolvex 256 0", "nop tolvex -1 0", "nop tolvex 81 5 x",
                              "exec tolvex 81 5", "nop other 81 5", "nop tolvex 99999999 0", ""})
        EXPECT_EQ(ComboOfNop(other), std::nullopt) << other;
}

class TableFile : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = MakeTemporaryDirectory("tolvex-table"); }
    void TearDown() override { RemoveDirectoryTree(dir_); }

    std::string Write(uint16_t count, const std::vector<TableEntry>& entries,
                      size_t size = kTableFileSize) {
        std::string path = dir_ + "/tl.tl";
        WriteFileBytes(path, TableFileBytes(count, entries, size));
        return path;
    }
    std::string dir_;
};

TEST_F(TableFile, EnabledEntriesOfTheCountedPanelsInTheHooksOrder) {
    std::string path = Write(2, {{2, 11, 1, 0x78, 0xFF},
                                 {1, 0, 1, 'Q', 5},
                                 {1, 1, 0, 'W', 0},   // disabled
                                 {3, 0, 1, 'E', 0},   // above the panel count
                                 {0, 0, 1, 'R', 0}}); // row 0 is no panel
    std::string error;
    auto hotkeys = ReadEnabledHotkeys(path, &error);
    ASSERT_TRUE(hotkeys) << error;
    ASSERT_EQ(hotkeys->size(), 2u);
    EXPECT_EQ((*hotkeys)[0].panel, 1);
    EXPECT_EQ((*hotkeys)[0].button, 1);
    EXPECT_EQ((*hotkeys)[0].combo, (Combo{'Q', kAlt | kCtrl}));
    EXPECT_EQ((*hotkeys)[1].panel, 2);
    EXPECT_EQ((*hotkeys)[1].button, 12);
    EXPECT_EQ((*hotkeys)[1].combo, (Combo{0x78, 7})) << "only the three modifier bits count";
}

TEST_F(TableFile, AShortFileGivesWhatItHoldsAndOneWithoutACountNothing) {
    // Panel 1 button 1 fits; panel 1 button 2 is cut in half.
    std::string path = Write(99, {{1, 0, 1, 'A', 0}, {1, 1, 1, 'B', 0}}, 2 + 13 * 6 + 3);
    std::string error;
    auto hotkeys = ReadEnabledHotkeys(path, &error);
    ASSERT_TRUE(hotkeys) << error;
    ASSERT_EQ(hotkeys->size(), 1u);
    EXPECT_EQ((*hotkeys)[0].combo.key, 'A');

    EXPECT_FALSE(ReadEnabledHotkeys(Write(1, {}, 1), &error));
    EXPECT_NE(error.find("no panel count"), std::string::npos) << error;
    EXPECT_FALSE(ReadEnabledHotkeys(dir_ + "/missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// A peer of the test's own speaks the framing: magic, length, type, payload.
class IpcPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = MakeTemporaryDirectory("tolvex-ipc");
        path_ = dir_ + "/ipc.sock";
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener_, 1), 0);
    }
    void TearDown() override {
        if (peer_.joinable())
            peer_.join();
        close(listener_);
        RemoveDirectoryTree(dir_);
    }
    static std::string Frame(uint32_t type, const std::string& payload) {
        std::string frame = "i3-ipc";
        uint32_t words[2] = {uint32_t(payload.size()), type};
        frame.append(reinterpret_cast<const char*>(words), sizeof words);
        return frame + payload;
    }
    // The peer reads one request, then sends chunks with a pause between them.
    void Serve(std::vector<std::string> chunks, std::string* request) {
        peer_ = std::thread([this, chunks, request] {
            int fd = accept(listener_, nullptr, nullptr);
            char buffer[4096];
            ssize_t got = read(fd, buffer, sizeof buffer);
            *request = std::string(buffer, size_t(std::max<ssize_t>(got, 0)));
            for (const std::string& chunk : chunks) {
                [[maybe_unused]] ssize_t sent = write(fd, chunk.data(), chunk.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            close(fd);
        });
    }
    std::string dir_, path_;
    int listener_ = -1;
    std::thread peer_;
};

TEST_F(IpcPeer, AReplyInPiecesAfterAnEventIsTheRequestsAndTheEventIsKept) {
    std::string event = Frame(0x80000005, R"({"binding":{"command":"nop tolvex 81 5"}})");
    std::string reply = Frame(0, R"([{"success":true}])");
    std::string request;
    Serve({event + reply.substr(0, 9), reply.substr(9)}, &request);
    SwayIpc ipc;
    std::string error;
    ASSERT_TRUE(ipc.Connect(path_, &error)) << error;
    std::optional<nlohmann::json> answer = ipc.Request(IpcType::RunCommand, "bindsym F9 nop");
    ASSERT_TRUE(answer);
    EXPECT_TRUE((*answer)[0]["success"].get<bool>());
    EXPECT_EQ(request, Frame(0, "bindsym F9 nop"));
    std::optional<IpcMessage> kept = ipc.NextEvent();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->type, 0x80000005u);
    EXPECT_EQ(kept->body["binding"]["command"], "nop tolvex 81 5");
    EXPECT_FALSE(ipc.NextEvent());
}

TEST_F(IpcPeer, APeerThatBreaksTheFramingOrGoesIsALostConnection) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"wrong magic", "i4-ipc" + Frame(0, "[]").substr(6)},
        {"a length no compositor sends",
         Frame(0, "").substr(0, 6) + std::string("\xff\xff\xff\x7f", 4) + std::string(4, '\0')},
        {"half a message, then the end", Frame(0, R"([{"success":true}])").substr(0, 20)},
    };
    for (const Case& test : cases) {
        std::string request;
        Serve({test.bytes}, &request);
        SwayIpc ipc;
        std::string error;
        ASSERT_TRUE(ipc.Connect(path_, &error)) << error;
        EXPECT_FALSE(ipc.Request(IpcType::GetVersion, "")) << test.what;
        peer_.join();
    }
    std::string error;
    SwayIpc nobody;
    EXPECT_FALSE(nobody.Connect(dir_ + "/none.sock", &error));
    EXPECT_NE(error.find("none.sock"), std::string::npos) << error;
}

} // namespace
