// Descriptors the message loop waits on beside the display's own input, such as a
// compositor's connection. Their callbacks run from the message loop between messages,
// never inside a display's wait, so they may do anything a click may.
#pragma once

#include <vector>

namespace tolvex {

using DescriptorCallback = void (*)(int descriptor, void* context);

// Watches the descriptor for input; watching it again replaces its callback. The caller
// still owns the descriptor: unwatch it before closing it.
void WatchDescriptor(int descriptor, DescriptorCallback callback, void* context);
void UnwatchDescriptor(int descriptor);

// For the displays: what to wait on, and a descriptor found with input.
std::vector<int> WatchedDescriptors();
void MarkDescriptorReady(int descriptor);
bool DescriptorsReady();

// For the message loop: runs the callback of every descriptor found ready.
void RunReadyDescriptors();

} // namespace tolvex
