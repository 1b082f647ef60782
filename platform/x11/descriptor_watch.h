// The platform's watched descriptors inside FLTK's wait, so that the desktop display
// wakes for them as for the X connection.
#pragma once

#include <set>

namespace tolvex::x11 {

class DescriptorWatch {
  public:
    ~DescriptorWatch();
    // Hands FLTK the descriptors watched now and takes back those no longer watched.
    void Sync();

  private:
    std::set<int> handed_;
};

} // namespace tolvex::x11
