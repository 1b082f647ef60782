// The platform's watched descriptors inside FLTK's wait, so that the desktop display
// wakes for them as for the X connection.
#pragma once

#include <map>

namespace tolvex::x11 {

class DescriptorWatch {
  public:
    ~DescriptorWatch();
    // Hands FLTK the descriptors watched now, each with its events, and takes back those
    // no longer watched.
    void Sync();

  private:
    std::map<int, short> handed_; // descriptor, poll events
};

} // namespace tolvex::x11
