// The automation script: one command a line, read as the platform asks for input. Actions
// become input; expect and dump run here, between actions, when every message the last
// action caused has been delivered.
#include "platform/headless/script.h"

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/plain_file.h"
#include "platform/user/display.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace tolvex {
namespace {

// Reads a script line by line as input is asked for, and turns each command into queued events or
// into a check of the open windows. A line source answers with a line, with nothing to read yet,
// or with the end. The script hands out its queued events before it reads on, so a command looks
// at the windows only after the events of earlier lines were taken. A line that fails ends the
// program: with status 1 for an expectation not met, with 2 for a line that cannot be carried out.
enum class Take { Line, Blocked, End };

// Where the lines of a script come from.
class ScriptLines {
  public:
    virtual ~ScriptLines() = default;
    virtual Take Next(std::string* line) = 0;
    // -1 stands for a source with no descriptor to wait on.
    virtual int Descriptor() const { return -1; }
};

// A script given as a text.
class StreamLines : public ScriptLines {
  public:
    explicit StreamLines(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}
    Take Next(std::string* line) override {
        // A last line without a line end still counts as a line. A text in memory never answers
        // Blocked.
        return std::getline(*in_, *line) ? Take::Line : Take::End;
    }

  private:
    std::unique_ptr<std::istream> in_;
};

// A file or a pipe, read only as far as it has input, so that a script on standard input
// that stays open leaves the program free to serve its other descriptors.
class DescriptorLines : public ScriptLines {
  public:
    // A descriptor that is not owned, such as standard input, is left open by the destructor.
    DescriptorLines(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~DescriptorLines() override {
        if (owned_)
            close(descriptor_);
    }
    Take Next(std::string* line) override {
        for (;;) {
            // Lines already in the buffer go first: one read can bring several, and a poll would
            // report nothing to read while they wait here.
            if (size_t end = buffer_.find('\n'); end != std::string::npos) {
                line->assign(buffer_, 0, end);
                buffer_.erase(0, end + 1);
                return Take::Line;
            }
            // After the end, bytes left without a line end are given out once as the last line;
            // the buffer is then empty and the next call answers End.
            if (ended_) {
                if (buffer_.empty())
                    return Take::End;
                line->swap(buffer_);
                buffer_.clear();
                return Take::Line;
            }
            if (!Readable())
                return Take::Blocked;
            char chunk[4096];
            ssize_t count = read(descriptor_, chunk, sizeof chunk);
            // The loop polls again after this, so a read that found nothing leads to Blocked
            // rather than to a wait.
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // A read error ends the script just as the end of the file does.
            if (count <= 0)
                ended_ = true;
            else
                buffer_.append(chunk, static_cast<size_t>(count));
        }
    }
    int Descriptor() const override { return descriptor_; }

  private:
    bool Readable() const {
        pollfd entry{descriptor_, POLLIN, 0};
        // A timeout of 0 makes poll return at once. A hang-up also counts as readable, so that the
        // read can find the end.
        return poll(&entry, 1, 0) != 0;
    }

    int descriptor_;
    bool owned_;
    std::string buffer_;
    bool ended_ = false;
};

using Kind = InputEvent::Kind;
using Words = std::vector<ScriptWord>;

struct ScrollName {
    const char* name;
    int code;
};
const ScrollName kScrollNames[] = {
    {"up", SB_LINEUP},         {"down", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
    {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},       {"bottom", SB_BOTTOM},
};

// Quoted digits are text, not a number. The limit of nine digits keeps std::stol within range.
bool Decimal(const ScriptWord& word, long* value) {
    if (word.quoted || word.text.empty() || word.text.size() > 9)
        return false;
    for (char c : word.text)
        if (c < '0' || c > '9')
            return false;
    *value = std::stol(word.text);
    return true;
}

class Script : public InputSource {
  public:
    Script(std::unique_ptr<ScriptLines> lines, std::string name)
        : lines_(std::move(lines)), name_(std::move(name)) {}

    int Descriptor() const override { return lines_->Descriptor(); }

    InputEvent Next() override {
        // Commands such as expect and dump queue nothing, so lines are run until one yields an
        // event or the script ends.
        while (pending_.empty() && !ended_) {
            // The queue is empty here, so the focus event that Select queued has been handed out.
            // This must come before the next line is read, or that line would run ahead of the
            // selection.
            if (deferredSelect_) {
                Words select = std::move(*deferredSelect_);
                deferredSelect_.reset();
                SelectItems(select);
                continue;
            }
            std::string line;
            Take taken = lines_->Next(&line);
            // Nothing was consumed, so a later call takes up the script at the same place.
            if (taken == Take::Blocked)
                return InputOfKind(Kind::Wait);
            if (taken == Take::End) {
                EndOfScript();
                break;
            }
            // Scripts saved by Windows editors: a byte-order mark first, CRLF line ends.
            if (++lineNumber_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            RunLine(line);
        }
        // Once the script has ended and the queue is drained, every call gives this default event.
        if (pending_.empty())
            return InputEvent{};
        InputEvent next = std::move(pending_.front());
        pending_.pop_front();
        return next;
    }

  private:
    using Handler = void (Script::*)(const Words&);
    struct Command {
        const char* name;
        Handler handler;
    };
    // The size stands here and at the definition, and both must grow with a new command. A size
    // larger than the list would leave entries with a null name, which RunLine compares.
    static const Command kCommands[11];

    // Flushing standard output first puts earlier dumps ahead of the message. The line number is
    // that of the last line read, which is right for a deferred selection too, since it runs
    // before another line is read.
    [[noreturn]] void Fail(int status, const std::string& message) {
        std::fflush(stdout);
        // A verdict on the script, not a warning of the program: it names the line as a
        // compiler does, so that an editor can go to it.
        std::fprintf(stderr, "%s:%d: %s\n", name_.c_str(), lineNumber_, message.c_str());
        PlatformExit(status);
    }
    [[noreturn]] void Malformed(const std::string& reason) { Fail(2, "malformed line: " + reason); }

    void RunLine(const std::string& line) {
        Words words;
        std::string error;
        if (!SplitScriptLine(line, &words, &error))
            Malformed(error);
        // A line that splits into no words is skipped but still counted.
        if (words.empty())
            return;
        if (words[0].quoted)
            Malformed("a command is a bare word");
        for (const Command& command : kCommands)
            if (words[0].text == command.name)
                return (this->*command.handler)(words);
        Fail(2, "unknown command \"" + words[0].text + "\"");
    }

    // A script that ends inside a modal dialog is reported by the modal loop, which is
    // the one asking for input then.
    void EndOfScript() { ended_ = true; }

    // The counts include the command itself: "click WIN ID" is 3 words.
    void Arity(const Words& words, size_t least, size_t most, const char* usage) {
        if (words.size() < least || words.size() > most)
            Malformed(std::string("usage: ") + usage);
    }

    // Fail does not return, so callers can use the window without a check for null.
    HWND OpenWindow(const ScriptWord& word) {
        if (word.quoted)
            Malformed("a window is named by a bare word");
        HWND window = FindOpenWindow(word.text);
        if (!window)
            Fail(2, "no open window " + word.text);
        return window;
    }

    WindowView Control(HWND window, const ScriptWord& name, const ScriptWord& id) {
        long number = 0;
        // 0xFFFF is the largest id that fits the WORD an event carries.
        if (!Decimal(id, &number) || number > 0xFFFF)
            Malformed("a control id is a decimal number, not \"" + id.text + "\"");
        // The list is copied to a local so that it lasts through the loop, beyond the view it came
        // from.
        std::vector<HWND> children = ViewWindow(window)->children;
        for (HWND child : children) {
            std::optional<WindowView> view = ViewWindow(child);
            // A child without a view is passed over. With a duplicate id the first child wins.
            if (view && view->id == number)
                return *view;
        }
        Fail(2, "window " + name.text + " has no control " + id.text);
    }

    WindowView ControlOfKind(HWND window, const Words& words, ControlClass cls, const char* kind) {
        WindowView view = Control(window, words[1], words[2]);
        if (view.cls != cls)
            Fail(2, "control " + words[2].text + " of " + words[1].text + " is not " + kind);
        return view;
    }

    static InputEvent Event(Kind kind, HWND window, WORD control) {
        InputEvent event;
        event.kind = kind;
        event.window = window;
        event.control = control;
        return event;
    }

    void Click(const Words& words) {
        Arity(words, 3, 3, "click WIN ID");
        HWND window = OpenWindow(words[1]);
        // The control is looked up when the line runs, so an unknown id fails here with its line
        // number and no event is queued.
        pending_.push_back(Event(Kind::Click, window, Control(window, words[1], words[2]).id));
    }

    void Focus(const Words& words) {
        Arity(words, 3, 3, "focus WIN ID");
        HWND window = OpenWindow(words[1]);
        pending_.push_back(Event(Kind::Focus, window, Control(window, words[1], words[2]).id));
    }

    void Type(const Words& words) {
        Arity(words, 4, 4, "type WIN ID \"text\"");
        HWND window = OpenWindow(words[1]);
        InputEvent event =
            Event(Kind::Type, window, ControlOfKind(window, words, CC_EDIT, "an edit").id);
        event.text = words[3].text;
        pending_.push_back(std::move(event));
    }

    void Scroll(const Words& words) {
        Arity(words, 4, 4, "scroll WIN ID up|down|pageup|pagedown|top|bottom");
        HWND window = OpenWindow(words[1]);
        WindowView bar = ControlOfKind(window, words, CC_SCROLLBAR, "a scroll bar");
        for (const ScrollName& part : kScrollNames) {
            // A quoted part name matches nothing and ends in the error below.
            if (!words[3].quoted && words[3].text == part.name) {
                InputEvent event = Event(Kind::Scroll, window, bar.id);
                event.scrollCode = part.code;
                pending_.push_back(std::move(event));
                return;
            }
        }
        Malformed("no scroll bar part \"" + words[3].text + "\"");
    }

    // A bare number is an index from 0, and other words are matched against the item texts, the
    // first equal one winning. In a list of "a", "b" and "2", a bare 2 and a quoted "2" both give
    // index 2, but a bare 1 gives "b" while a quoted "1" fails.
    int ItemIndex(const WindowView& box, const Words& words, const ScriptWord& item) {
        long index = 0;
        if (Decimal(item, &index)) {
            if (index >= static_cast<long>(box.items.size()))
                Fail(2, "list box " + words[2].text + " of " + words[1].text + " has no item " +
                            item.text);
            return static_cast<int>(index);
        }
        for (size_t i = 0; i < box.items.size(); ++i)
            if (box.items[i].first == item.text)
                return static_cast<int>(i);
        Fail(2, "list box " + words[2].text + " of " + words[1].text + " has no item " +
                    QuoteScriptText(item.text));
    }

    void Select(const Words& words) {
        // The upper limit is in effect no limit. Three words are enough, so a selection may name
        // no items.
        Arity(words, 3, 1000000, "select WIN ID N... | select WIN ID \"text\"...");
        HWND window = OpenWindow(words[1]);
        WindowView box = ControlOfKind(window, words, CC_LISTBOX, "a list box");
        // The first three words are the command, the window and the control, so more than 4 means
        // at least two items.
        if (!(box.style & LBS_MULTIPLESEL) && words.size() > 4)
            Malformed("list box " + words[2].text + " takes one item");
        // The click moves the focus first, and an edit that loses it may refill the list
        // (the host's directory edit does): the items are found once that has happened.
        pending_.push_back(Event(Kind::Focus, window, box.id));
        // A copy is needed, because the words belong to RunLine and are gone when Next takes up
        // the selection.
        deferredSelect_ = words;
    }

    void SelectItems(const Words& words) {
        // The window and the list box are looked up afresh, as handling the focus event may have
        // closed or refilled them.
        HWND window = OpenWindow(words[1]);
        WindowView box = ControlOfKind(window, words, CC_LISTBOX, "a list box");
        InputEvent event = Event(Kind::Select, window, box.id);
        for (size_t i = 3; i < words.size(); ++i)
            event.indices.push_back(ItemIndex(box, words, words[i]));
        pending_.push_back(std::move(event));
    }

    void Key(const Words& words) {
        Arity(words, 3, 3, "key down|up|press KEY");
        const std::string& how = words[1].text;
        if (words[1].quoted || (how != "down" && how != "up" && how != "press"))
            Malformed("key down, key up or key press, not \"" + how + "\"");
        // 0 stands for no key, so a quoted word and an unknown name share one error.
        WORD code = words[2].quoted ? 0 : ScriptKeyCode(words[2].text);
        if (!code)
            Malformed("no key \"" + words[2].text + "\"");
        InputEvent event;
        event.kind = Kind::Key;
        event.virtualKey = code;
        event.down = how != "up";
        pending_.push_back(event);
        // The queue holds its own copy of the first event, so changing this one adds a key up
        // after the key down.
        if (how == "press") {
            event.down = false;
            pending_.push_back(event);
        }
    }

    void Close(const Words& words) {
        Arity(words, 2, 2, "close WIN");
        pending_.push_back(Event(Kind::Close, OpenWindow(words[1]), 0));
    }

    // Status 1 sets a failed expectation apart from a script that could not be run, which gives 2.
    void ExpectFailed(const std::string& what, const std::string& wanted,
                      const std::string& found) {
        Fail(1, "expect " + what + ": wanted " + wanted + ", found " + found);
    }

    void Expect(const Words& words) {
        Arity(words, 4, 4,
              "expect WIN ID \"text\" | expect WIN ID checked|unchecked | "
              "expect WIN title \"text\"");
        HWND window = OpenWindow(words[1]);
        const ScriptWord& wanted = words[3];
        if (!words[2].quoted && words[2].text == "title") {
            std::string title = ViewWindow(window)->text;
            if (title != wanted.text)
                ExpectFailed(words[1].text + " title", QuoteScriptText(wanted.text),
                             QuoteScriptText(title));
            return;
        }
        WindowView control = Control(window, words[1], words[2]);
        std::string what = words[1].text + " " + words[2].text;
        // Only the bare words ask for the check mark; a quoted "checked" is compared with the
        // control's text.
        if (!wanted.quoted && (wanted.text == "checked" || wanted.text == "unchecked")) {
            if (control.cls != CC_BUTTON || !HasCheckMark(control.style))
                Fail(2, "control " + words[2].text + " of " + words[1].text +
                            " is not a check box or radio button");
            std::string found = control.checked ? "checked" : "unchecked";
            if (found != wanted.text)
                ExpectFailed(what, wanted.text, found);
            return;
        }
        // The whole text must match exactly, case and blanks included.
        if (control.text != wanted.text)
            ExpectFailed(what, QuoteScriptText(wanted.text), QuoteScriptText(control.text));
    }

    void CheckOpen(const Words& words, bool open) {
        if (words[1].quoted)
            Malformed("a window is named by a bare word");
        // OpenWindow would not do here: it ends the program with status 2 when the window is not
        // open, which may be the very state expected.
        bool found = FindOpenWindow(words[1].text) != 0;
        if (found != open)
            ExpectFailed((open ? "open " : "closed ") + words[1].text, open ? "open" : "closed",
                         found ? "open" : "closed");
    }

    void ExpectOpen(const Words& words) {
        Arity(words, 2, 2, "expect-open WIN");
        CheckOpen(words, true);
    }

    void ExpectClosed(const Words& words) {
        Arity(words, 2, 2, "expect-closed WIN");
        CheckOpen(words, false);
    }

    void Dump(const Words& words) {
        Arity(words, 2, 2, "dump WIN");
        std::string dump = DumpWindow(OpenWindow(words[1]));
        std::fwrite(dump.data(), 1, dump.size(), stdout);
        // Flushed at once, so that a reader of a pipe sees the dump while the script goes on.
        std::fflush(stdout);
    }

    std::unique_ptr<ScriptLines> lines_;
    std::string name_;
    // Raised before each line is run, so messages count from 1.
    int lineNumber_ = 0;
    bool ended_ = false;
    // Events made but not yet handed out, oldest first; a key press puts in two.
    std::deque<InputEvent> pending_;
    // The words of a select whose focus event is queued or just taken; empty otherwise.
    std::optional<Words> deferredSelect_;
};

const Script::Command Script::kCommands[11] = {
    {"click", &Script::Click},
    {"type", &Script::Type},
    {"focus", &Script::Focus},
    {"scroll", &Script::Scroll},
    {"select", &Script::Select},
    {"key", &Script::Key},
    {"close", &Script::Close},
    {"expect", &Script::Expect},
    {"expect-open", &Script::ExpectOpen},
    {"expect-closed", &Script::ExpectClosed},
    {"dump", &Script::Dump},
};

} // namespace

std::unique_ptr<InputSource> OpenScript(const std::string& path) {
    if (path == "-")
        return std::make_unique<Script>(std::make_unique<DescriptorLines>(0, false),
                                        "(standard input)");
    // A FIFO or a device in the script's place would hold the host before its first line
    // for good; a pipe handed by name is read as "-" is.
    std::string why;
    int file = IsHandedPipe(path) ? OpenHandedPipe(path, &why)
                                  : OpenPlainFile(path, O_RDONLY, Links::Follow, &why);
    if (file < 0) {
        Warn("cannot open the script %s: %s", path.c_str(), why.c_str());
        // The same status as for a malformed script.
        PlatformExit(2);
    }
    // The descriptor is owned here and closed when the script is destroyed.
    return std::make_unique<Script>(std::make_unique<DescriptorLines>(file, true), path);
}

std::unique_ptr<InputSource> ScriptFromText(const std::string& text, const std::string& name) {
    // This source has no descriptor and never blocks, so such a script never answers with a Wait
    // event.
    return std::make_unique<Script>(
        std::make_unique<StreamLines>(std::make_unique<std::istringstream>(text)), name);
}

} // namespace tolvex
