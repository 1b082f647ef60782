// What the compositor's IPC socket delivers. Any bytes, read at once or in pieces of any
// size, give the same messages; messages framed here come back with their types and
// payloads; and every reply and event is read without throwing, whatever its JSON holds:
// a binding event names only keys a nop of ours can name, a command's error is empty
// only for a result that says it succeeded.
#include "platform/compositor/compositor_keymap.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/compositor/sway_ipc.h"
#include "platform/compositor/sway_replies.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

using namespace tolvex::compositor;
using nlohmann::json;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool SameMessages(const std::deque<IpcMessage>& a, const std::deque<IpcMessage>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].body.is_discarded() != b[i].body.is_discarded() ||
            (!a[i].body.is_discarded() && a[i].body != b[i].body)) {
            return false;
        }
    }
    return true;
}

void CheckReadings(const json& body) {
    Subscribed(body);
    for (size_t i = 0; i < 3; ++i) {
        std::string error = CommandError(body, i);
        const bool succeeded = body.is_array() && i < body.size() && body[i].is_object() &&
                               body[i].contains("success") && body[i]["success"] == true;
        Check(error.empty() == succeeded);
    }
    if (std::optional<std::string> text = ConfigText(body)) {
        Check(body.is_object() && body["config"] == *text);
    }
    LoadedConfigPath(body);
    IsReload(body);
    ChangesKeyboards(body);
    if (std::optional<Combo> combo = ComboOfBindingEvent(body)) {
        Check(combo->key >= 1 && combo->key <= 0xFF && combo->modifiers <= 7);
        Check(ComboOfNop(NopCommand(*combo)) == combo);
    }
    for (const std::string& name : KeyboardLayoutNames(body)) {
        Check(!name.empty());
    }
}

// The bytes as a stream: at once, and in pieces of the sizes given (in turn, 1 for 0).
void CheckStream(const std::vector<uint8_t>& pieces, const std::string& stream) {
    std::string all = stream;
    std::deque<IpcMessage> atOnce;
    const bool intact = TakeIpcMessages(all, atOnce);

    std::string input;
    std::deque<IpcMessage> inPieces;
    bool pieceIntact = true;
    for (size_t at = 0, i = 0; at < stream.size() && pieceIntact; ++i) {
        const size_t piece = pieces.empty() ? 1 : std::max<size_t>(1, pieces[i % pieces.size()]);
        input.append(stream, at, piece);
        at += piece;
        pieceIntact = TakeIpcMessages(input, inPieces);
    }
    Check(pieceIntact == intact && SameMessages(atOnce, inPieces));
    if (intact) {
        Check(input == all);
    }
    for (const IpcMessage& message : atOnce) {
        CheckReadings(message.body);
    }
}

// Messages framed as the socket carries them, then read back; a binding event of ours
// gives back its combination.
void CheckFramed(FuzzedDataProvider& data) {
    std::string stream;
    std::deque<IpcMessage> sent;
    std::vector<std::optional<Combo>> combos;
    const int count = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        const uint32_t type = data.ConsumeIntegral<uint32_t>();
        std::string payload = data.ConsumeRandomLengthString(64);
        std::optional<Combo> combo;
        if (data.ConsumeBool()) {
            combo = Combo{uint16_t(data.ConsumeIntegralInRange(1, 255)),
                          uint16_t(data.ConsumeIntegralInRange(0, 7))};
            payload =
                json{{"change", "run"}, {"binding", {{"command", NopCommand(*combo)}}}}.dump();
        }
        stream += IpcFrame(type, payload);
        sent.push_back({type, json::parse(payload, nullptr, false)});
        combos.push_back(combo);
    }
    std::deque<IpcMessage> read;
    Check(TakeIpcMessages(stream, read) && stream.empty() && SameMessages(read, sent));
    for (size_t i = 0; i < read.size(); ++i) {
        Check(IsIpcEvent(read[i]) == ((read[i].type & 0x80000000u) != 0));
        if (combos[i]) {
            Check(!IsReload(read[i].body) && ComboOfBindingEvent(read[i].body) == combos[i]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    CheckFramed(data);
    const std::vector<uint8_t> pieces =
        data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange(0, 8));
    std::string rest = data.ConsumeRemainingBytesAsString();
    CheckReadings(json::parse(rest, nullptr, false));
    // The same bytes framed as a reply, behind "i3-ipc" and its header.
    CheckStream(pieces, IpcFrame(uint32_t(IpcType::GetInputs), rest) + rest);
    return 0;
}
