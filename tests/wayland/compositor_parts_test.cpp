// The parts of the compositor route that need no compositor: key names and combinations,
// the user's bindings read from a sway configuration, the binding's own command, the
// table file's enabled hotkeys, and the IPC framing against a peer of the test's own.
#include "platform/compositor/binding_plan.h"
#include "platform/compositor/compositor_keymap.h"
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/compositor/key_names.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_ipc.h"
#include "platform/compositor/sway_replies.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_file_bytes.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tolvex::compositor;

namespace tolvex::compositor {
// "ctrl+mod1+q", or "code 24" for a binding by keycode, in a failure's message.
void PrintTo(const UserBinding& binding, std::ostream* out) {
    for (const std::string& modifier : binding.modifiers)
        *out << modifier << "+";
    *out << (binding.byCode ? "code " : "") << binding.key;
}
} // namespace tolvex::compositor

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

UserBinding Bound(bool byCode, const std::string& key, std::vector<std::string> modifiers) {
    return {byCode, key, std::move(modifiers)};
}

// The main file includes by glob, by ~ and an environment variable, by a $variable, and
// relative to the including file; one file includes itself. Bindings in every mode and in
// blocks count.
TEST(SwayConfiguration, TheUsersBindingsAreFoundInEveryIncludedFileAndMode) {
    const std::map<std::string, std::string> files = {
        {"/home/ann/.config/sway/config.d/10-keys", "bindsym Ctrl+Mod1+q exec a\n"
                                                    "include ../more/extra\n"},
        {"/home/ann/.config/sway/config.d/20-self", "bindcode $mod+24 exec b\n"
                                                    "include 20-self\n"},
        {"/home/ann/.config/sway/more/extra", "mode \"resize\" {\n"
                                              "    bindsym Left resize shrink width 10px\n"
                                              "    bindsym --release {\n"
                                              "        Shift+F9 exec c\n"
                                              "    }\n"
                                              "}\n"},
        {"/etc/sway/from-home", "bindsym F10 exec d\n"},
        {"/srv/by-variable", "bindsym Alt+F1 exec e\n"},
    };
    std::string root = MakeTemporaryDirectory("tolvex-sway-config");
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        WriteFileBytes(root + path, text);
    }
    ConfigReader reader;
    reader.environment = {{"HOME", root + "/home/ann"}, {"ETC", root + "/etc/sway"}};
    reader.read = [](const std::string& path) -> std::optional<std::string> {
        std::string text = ReadFileBytes(path);
        return FileExists(path) ? std::optional(text) : std::nullopt;
    };
    const std::string main = "# my config\n"
                             "set $mod Mod4\n"
                             "set $srv " +
                             root +
                             "/srv\n"
                             "bindsym $mod+Return exec foot\n"
                             "include ~/.config/sway/config.d/*\n"
                             "include $ETC/from-home\n"
                             "include ${ETC}/missing\n"
                             "include $srv/by-variable\n"
                             "bar {\n"
                             "    status_command date\n"
                             "}\n"
                             "bindsym {\n"
                             "    Shift+Control+x exec f\n"
                             "}\n";
    std::vector<UserBinding> found =
        UserBindings(main, root + "/home/ann/.config/sway/config", reader);
    std::vector<UserBinding> expected = {
        Bound(false, "Return", {"mod4"}), Bound(false, "q", {"ctrl", "mod1"}),
        Bound(false, "Left", {}),         Bound(false, "F9", {"shift"}),
        Bound(true, "24", {"mod4"}),      Bound(false, "F10", {}),
        Bound(false, "F1", {"mod1"}),     Bound(false, "x", {"ctrl", "shift"}),
    };
    EXPECT_EQ(found, expected);
    RemoveDirectoryTree(root);
}

// Parts that include their own folder under other names ("./*", "../config.d/*"): each
// file is read once, however it is named, and its bindings are found once.
TEST(SwayConfiguration, AFileIncludedAgainUnderAnotherNameIsReadOnce) {
    std::string root = MakeTemporaryDirectory("tolvex-sway-config");
    std::filesystem::create_directories(root + "/sway/config.d");
    WriteFileBytes(root + "/sway/config.d/10-a", "bindsym F1 exec a\ninclude ./*\n");
    WriteFileBytes(root + "/sway/config.d/20-b", "bindsym F2 exec b\ninclude ../config.d/*\n");
    std::map<std::string, int> reads;
    int total = 0;
    ConfigReader reader;
    reader.read = [&](const std::string& path) -> std::optional<std::string> {
        if (++total > 100) // a walk without end stops here
            return std::nullopt;
        ++reads[std::filesystem::path(path).filename()];
        return ReadFileBytes(path);
    };
    std::vector<UserBinding> found =
        UserBindings("include config.d/*\n", root + "/sway/config", reader);
    EXPECT_EQ(found, (std::vector<UserBinding>{Bound(false, "F1", {}), Bound(false, "F2", {})}));
    EXPECT_EQ(reads, (std::map<std::string, int>{{"10-a", 1}, {"20-b", 1}}));
    RemoveDirectoryTree(root);
}

// A variable that doubles in each line would take all memory in a few dozen lines: a line
// that grows past any configuration line's length is passed over, with the set that would
// make it, and the lines after it are read.
TEST(SwayConfiguration, ALineThatVariablesMakeLongerThanAnyLineIsPassedOver) {
    std::string main = "set $a x\n";
    for (int i = 0; i < 20; ++i) // a value of a million bytes
        main += "set $a $a$a\n";
    main += "bindsym $a+w exec z\nbindsym Ctrl+q exec y\n";
    ConfigReader reader;
    reader.read = [](const std::string&) { return std::nullopt; };
    EXPECT_EQ(UserBindings(main, "/nowhere/config", reader),
              (std::vector<UserBinding>{Bound(false, "q", {"ctrl"})}));
}

// An entry fires with more modifiers held: each superset of its modifiers is bound, by
// keycode for the typing block and by keysym elsewhere; what the user binds, by keysym or
// by keycode, is left to the user and named.
TEST(SwayBindingPlan, EveryHeldSupersetIsBoundAndTheUsersCombinationsAreLeft) {
    std::string why;
    std::optional<CompositorLayout> us = CompileLayout({"English (US)"}, &why);
    ASSERT_TRUE(us) << why;
    const std::vector<EnabledHotkey> hotkeys = {
        {1, 1, {120, 0}},            // F9
        {1, 2, {'Q', kCtrl | kAlt}}, // Ctrl+Alt+Q
        {1, 3, {120, kShift}},       // Shift+F9: the first entry has every F9 already
    };
    const std::vector<UserBinding> user = {Bound(false, "F9", {"ctrl", "mod1"}),
                                           Bound(false, "Q", {"ctrl", "mod1", "shift"})};
    BindingPlan plan = PlanBindings(hotkeys, *us, user);
    std::set<std::string> commands;
    for (const SwayBinding& binding : plan.bindings)
        commands.insert(BindCommand(binding));
    const std::set<std::string> expected = {
        "bindsym --release F9 nop tolvex 120 0",
        "bindsym --release Mod1+F9 nop tolvex 120 1",
        "bindsym --release Shift+F9 nop tolvex 120 2",
        "bindsym --release Mod1+Shift+F9 nop tolvex 120 3",
        "bindsym --release Ctrl+F9 nop tolvex 120 4",
        "bindsym --release Ctrl+Shift+F9 nop tolvex 120 6",
        "bindsym --release Ctrl+Mod1+Shift+F9 nop tolvex 120 7",
        "bindcode --release Ctrl+Mod1+24 nop tolvex 81 5",
    };
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(plan.bindings.size(), expected.size());
    ASSERT_EQ(plan.left.size(), 2u);
    EXPECT_EQ(plan.left[0].combo, "Ctrl+Mod1+F9");
    EXPECT_EQ(plan.left[1].combo, "Ctrl+Mod1+Shift+q");
    EXPECT_EQ(plan.left[1].hotkey.button, 2);

    // The same user binding by keycode is the same key.
    BindingPlan byCode = PlanBindings({hotkeys[1]}, *us, {Bound(true, "24", {"ctrl", "mod1"})});
    EXPECT_EQ(byCode.bindings.size(), 1u);
    EXPECT_EQ(BindCommand(byCode.bindings[0]),
              "bindcode --release Ctrl+Mod1+Shift+24 nop tolvex 81 7");
}

TEST(SwayBindings, AnUnbindCommandReadBackIsOursOrNothing) {
    SwayBinding binding{true, "24", {'Q', kCtrl | kShift}};
    EXPECT_EQ(UnbindCommand(binding), "unbindcode --release Ctrl+Shift+24");
    std::optional<SwayBinding> back = BindingOfUnbindCommand(UnbindCommand(binding));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, "24");
    EXPECT_EQ(back->pressed.modifiers, kCtrl | kShift);
    EXPECT_TRUE(BindingOfUnbindCommand("unbindsym --release KP_Home"));
    for (const char* other : {"unbindsym --release Mod4+q", "unbindsym q", "exec rm -rf ~",
                              "unbindsym --release q; exec x", "unbindsym --release Shift+Ctrl+q",
                              "unbindsym  --release q", "unbindsym --release"})
        EXPECT_EQ(BindingOfUnbindCommand(other), std::nullopt) << other;
}

// A peer's JSON with members of other types than sway's: each reads as missing, and
// nothing throws out of the message loop.
TEST(SwayReplies, MembersOfAnotherTypeAreMissingAndNothingThrows) {
    using nlohmann::json;
    const json odd = json::parse(R"({"success": "yes", "change": 5, "config": 7,
        "loaded_config_file_name": [], "binding": {"command": ["nop tolvex 81 5"]}})");
    EXPECT_FALSE(Subscribed(odd));
    EXPECT_FALSE(IsReload(odd));
    EXPECT_FALSE(ChangesKeyboards(odd));
    EXPECT_EQ(ConfigText(odd), std::nullopt);
    EXPECT_EQ(LoadedConfigPath(odd), "");
    EXPECT_EQ(ComboOfBindingEvent(odd), std::nullopt);
    EXPECT_EQ(CommandError(json::parse(R"([{"success": 1, "error": 2}, {"success": true}])"), 0),
              "refused");
    EXPECT_EQ(CommandError(json::parse(R"([{"success": 1}, {"success": true}])"), 1), "");
    EXPECT_EQ(CommandError(json::parse(R"([{"success": false, "error": "no such key"}])"), 0),
              "no such key");
    EXPECT_EQ(CommandError(std::nullopt, 0), "no reply");
    // The keyboards of a get_inputs reply: a type that is no text is no keyboard.
    const json inputs = json::parse(R"([{"type": "keyboard", "xkb_layout_names": ["Russian"]},
        {"type": 5, "xkb_layout_names": ["German"]}, {"type": "keyboard", "xkb_layout_names": 3}])");
    EXPECT_EQ(KeyboardLayoutNames(inputs), std::vector<std::string>{"Russian"});
    // What sway sends is read.
    EXPECT_TRUE(IsReload(json::parse(R"({"change": "reload"})")));
    EXPECT_EQ(ComboOfBindingEvent(json::parse(R"({"binding": {"command": "nop tolvex 81 5"}})")),
              (Combo{0x51, 5}));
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
