// The desktop portal's way of answering: a method call returns a Request object's path at
// once, and the answer comes later in that object's Response signal. The signal is
// subscribed before the call goes out, at the path the portal will use, so that no answer
// is missed. Also the options vardicts that the portal's calls and answers carry.
#pragma once

#include "platform/bus/bus.h"

#include <functional>
#include <optional>
#include <string>

namespace tolvex::portal {

inline constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
inline constexpr char kDesktopPath[] = "/org/freedesktop/portal/desktop";

// Response codes.
enum : unsigned { kResponseDone = 0, kResponseCancelled = 1, kResponseEnded = 2 };

// Calls visit for each entry with the message at the entry's variant; visit reads the
// variant and returns 1, or returns 0 to have it skipped, or a negative sd-bus result.
using VardictVisitor = std::function<int(const std::string& key, sd_bus_message* message)>;
int ReadVardict(sd_bus_message* message, const VardictVisitor& visit);
// A string held in a variant ('s' or 'o'); nullopt for another type (left unread).
std::optional<std::string> ReadStringVariant(sd_bus_message* message);

class PortalRequest {
  public:
    // The response code and the results (the message at their a{sv}), or nullopt and the
    // reason when the call failed.
    using Answer = std::function<void(std::optional<unsigned> response, sd_bus_message* results,
                                      const std::string& failure)>;

    // Calls member of the interface on the portal: leading writes the arguments before
    // the options vardict, options its entries after handle_token (either may be empty).
    // False, without an answer, when the call cannot be sent.
    bool Send(const std::string& interface, const std::string& member,
              const bus::ArgumentWriter& leading, const bus::ArgumentWriter& options,
              Answer answer);
    bool Pending() const { return static_cast<bool>(call_) || static_cast<bool>(response_); }
    void Cancel();

  private:
    void Subscribe(const std::string& path);
    void Answered(std::optional<unsigned> response, sd_bus_message* results,
                  const std::string& failure);

    bus::Slot call_, response_;
    std::string path_;
    Answer answer_;
};

} // namespace tolvex::portal
