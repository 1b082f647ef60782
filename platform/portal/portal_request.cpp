/*
 * Carries one portal call at a time from sending to its outcome. Send drops whatever was running,
 * derives the request's path from the connection's name and a fresh token, subscribes there and
 * then makes the call. A method error and a Response signal both end in Answered, which clears the
 * object before it calls the caller's answer. The two readers at the top take apart the vardicts
 * such messages carry, passing on sd-bus's negative results or turning them into nullopt.
 */
#include "platform/portal/portal_request.h"

#include <cstring>
#include <unistd.h>

namespace tolvex::portal {
namespace {

constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";

// A token the path of one request ends in; unique within the connection, which the path
// names too.
std::string NextToken() {
    // Counted up before use: process 4711 gets tolvex_4711_1, then tolvex_4711_2. Letters, digits
    // and underscores are what an object path element may hold.
    static unsigned counter = 0;
    return "tolvex_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// ":1.42" as the portal writes it in a request's path: "1_42".
std::string SenderElement(sd_bus* connection) {
    const char* unique = nullptr;
    // The empty string makes Send give up before anything is subscribed.
    if (sd_bus_get_unique_name(connection, &unique) < 0 || !unique)
        return "";
    std::string element = unique[0] == ':' ? unique + 1 : unique;
    for (char& c : element)
        if (c == '.')
            c = '_';
    return element;
}

std::string ErrorText(sd_bus_message* reply) {
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (!error)
        return "no answer";
    return error->message ? error->message : (error->name ? error->name : "an error");
}

} // namespace

int ReadVardict(sd_bus_message* message, const VardictVisitor& visit) {
    int result = sd_bus_message_enter_container(message, 'a', "{sv}");
    // Zero means the message had nothing more to read here; it is passed on as it is and is not an
    // error.
    if (result <= 0)
        return result;
    while ((result = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((result = sd_bus_message_read(message, "s", &key)) < 0)
            return result;
        if ((result = visit(key, message)) < 0)
            return result;
        // The skip takes one whole variant from the current position, so a visitor that returns 0
        // must not have entered it. One that returns 1 must have read it to the end, or leaving
        // the entry fails.
        if (result == 0 && (result = sd_bus_message_skip(message, "v")) < 0)
            return result;
        if ((result = sd_bus_message_exit_container(message)) < 0)
            return result;
    }
    if (result < 0)
        return result;
    return sd_bus_message_exit_container(message);
}

std::optional<std::string> ReadStringVariant(sd_bus_message* message) {
    // Entering with the wrong type fails, and the next type is tried.
    for (const char* type : {"s", "o"}) {
        if (sd_bus_message_enter_container(message, 'v', type) > 0) {
            const char* text = nullptr;
            int result = sd_bus_message_read_basic(message, type[0], &text);
            // Left before the result is looked at, so the message stands after the variant
            // whatever the read gave. The text points into the message and is copied on return.
            sd_bus_message_exit_container(message);
            if (result > 0 && text)
                return std::string(text);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool PortalRequest::Send(const std::string& interface, const std::string& member,
                         const bus::ArgumentWriter& leading, const bus::ArgumentWriter& options,
                         Answer answer) {
    // An earlier request is dropped without its answer being called.
    Cancel();
    sd_bus* connection = bus::Connection(bus::Bus::Session);
    std::string sender = connection ? SenderElement(connection) : "";
    if (sender.empty())
        return false;
    std::string token = NextToken();
    answer_ = std::move(answer);
    // For the name :1.42 the path ends in /request/1_42/tolvex_4711_1.
    Subscribe(std::string(kDesktopPath) + "/request/" + sender + "/" + token);
    // A negative result makes the later steps pass by, so the first failure is the one returned.
    auto write = [&](sd_bus_message* call) {
        int result = leading ? leading(call) : 0;
        if (result >= 0)
            result = sd_bus_message_open_container(call, 'a', "{sv}");
        if (result >= 0)
            result = sd_bus_message_append(call, "{sv}", "handle_token", "s", token.c_str());
        if (result >= 0 && options)
            result = options(call);
        if (result >= 0)
            result = sd_bus_message_close_container(call);
        return result;
    };
    // An older portal picks the path itself: its answer is then awaited there.
    auto onReply = [this](sd_bus_message* reply) {
        // The reply settles the call alone: response_ stays subscribed, and Pending stays true
        // until the signal comes.
        call_ = bus::Slot();
        if (sd_bus_message_is_method_error(reply, nullptr)) {
            Answered(std::nullopt, nullptr, ErrorText(reply));
            return;
        }
        const char* path = nullptr;
        if (sd_bus_message_read(reply, "o", &path) > 0 && path && path != path_)
            Subscribe(path);
    };
    bool sent = bus::CallAsync(bus::Bus::Session, {kPortalName, kDesktopPath, interface, member},
                               write, onReply, &call_);
    // Clears the subscription and the stored answer too, so a false return leaves nothing that
    // could call back later.
    if (!sent)
        Cancel();
    return sent;
}

void PortalRequest::Subscribe(const std::string& path) {
    path_ = path;
    std::string rule = std::string("type='signal',sender='") + kPortalName + "',interface='" +
                       kRequestInterface + "',member='Response',path='" + path + "'";
    response_ = bus::Subscribe(bus::Bus::Session, rule, [this](sd_bus_message* signal) {
        unsigned response = kResponseEnded;
        // Reading the code moves the message on to the results, which is where the answer expects
        // it.
        if (sd_bus_message_read(signal, "u", &response) < 0) {
            Answered(std::nullopt, nullptr, "an answer the portal could not have sent");
            return;
        }
        Answered(response, signal, "");
    });
}

void PortalRequest::Answered(std::optional<unsigned> response, sd_bus_message* results,
                             const std::string& failure) {
    // Taken out first because Cancel clears answer_. By the time it runs the object is idle, so
    // the answer may call Send on it again without the new request being wiped.
    Answer answer = std::move(answer_);
    Cancel();
    if (answer)
        answer(response, results, failure);
}

void PortalRequest::Cancel() {
    call_ = bus::Slot();
    response_ = bus::Slot();
    answer_ = nullptr;
    path_.clear();
}

} // namespace tolvex::portal
