/*
 * Queues input in order of arrival and counts, for each control, the waiting events whose widget
 * has already changed.
 */
#include "platform/x11/inbox.h"

namespace tolvex::x11 {

namespace {
// Type and Select change a widget before the platform hears of it.
bool ChangesWidgetFirst(const InputEvent& event) {
    return event.kind == InputEvent::Kind::Type || event.kind == InputEvent::Kind::Select;
}
} // namespace

void Inbox::Push(InputEvent event) {
    if (quiet)
        return;
    if (ChangesWidgetFirst(event))
        ++pending_[Key(event.window, event.control)];
    events_.push_back(std::move(event));
}

InputEvent Inbox::Pop() {
    // The queue must not be empty here.
    InputEvent event = std::move(events_.front());
    events_.pop_front();
    if (ChangesWidgetFirst(event)) {
        auto it = pending_.find(Key(event.window, event.control));
        // Erased at zero, as HasPendingFrom only tests for the entry: after two Type events from
        // one control, the first Pop leaves 1 and the second removes it.
        if (it != pending_.end() && --it->second <= 0)
            pending_.erase(it);
    }
    return event;
}

void Inbox::Clear() {
    events_.clear();
    pending_.clear();
}

bool Inbox::HasPendingFrom(HWND dialog, WORD id) const {
    return pending_.count(Key(dialog, id)) != 0;
}

Inbox& TheInbox() {
    static Inbox inbox;
    return inbox;
}

} // namespace tolvex::x11
