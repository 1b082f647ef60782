/*
 * Holds one process-wide pointer to the source of button extras and passes lookups on to it,
 * answering nothing while none is set.
 */
#include "platform/user/button_extras.h"

namespace tolvex {
namespace {
ButtonExtrasSource* g_source = nullptr;
} // namespace

void SetButtonExtrasSource(ButtonExtrasSource* source) {
    g_source = source;
}

ButtonExtrasSource* CurrentButtonExtrasSource() {
    return g_source;
}

std::optional<ButtonExtras> ButtonExtrasOf(HWND dialog, WORD id) {
    return g_source ? g_source->ExtrasOf(dialog, id) : std::nullopt;
}

} // namespace tolvex
