// The record of the bindings a host made in a compositor, in its runtime folder beside the
// control socket, so that the next host removes what a killed one left. The host that
// holds the record's lock is the one that talks to that compositor.
#pragma once

#include "platform/compositor/sway_bindings.h"

#include <string>
#include <vector>

namespace tolvex::compositor {

// "FOLDER/sway-ipc.1000.42.sock.bindings": the control socket's folder, the compositor's
// socket name.
std::string BindingRecordPath(const std::string& controlSocket,
                              const std::string& compositorSocket);

class BindingRecord {
  public:
    BindingRecord() = default;
    BindingRecord(const BindingRecord&) = delete;
    BindingRecord& operator=(const BindingRecord&) = delete;
    ~BindingRecord();

    enum class Taken { Held, Busy, Failed };
    // Opens (or makes, mode 0600) the record and locks it; Busy, with the other holder's
    // pid in why, while another host holds it.
    Taken Take(const std::string& path, std::string* why);

    // The bindings recorded; lines that name no binding of ours are passed over.
    std::vector<SwayBinding> Read() const;
    // Replaces the record with this host's pid and bindings; false with the reason.
    bool Write(const std::vector<SwayBinding>& bindings, std::string* why);
    // Removes the record and lets the lock go.
    void Remove();

  private:
    std::string Text() const;
    int fd_ = -1;
    std::string path_;
};

} // namespace tolvex::compositor
