// The handles of OpenFile, as the rest of the platform drives them.
#pragma once

namespace tolvex {

// A file of the Windows directory (the hotkey table) written through a handle is written
// as a new file beside it, under the settings lock, and takes the old one's place whole
// when the handle is closed or the platform next waits for input; this puts every such
// file in place and ends their locks. The message loop's flush calls it.
void CommitWrittenHandles();

} // namespace tolvex
