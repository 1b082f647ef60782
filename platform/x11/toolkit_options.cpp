#include "platform/x11/toolkit_options.h"

#include <FL/Fl.H>

namespace tolvex::x11 {
namespace {

// FLTK has no call that says "the options are read" without reading its files. An explicit
// instantiation may name a private member; the friend it defines hands out its address.
unsigned char* OptionsReadFlag();
template <unsigned char* Flag> struct OptionsReadFlagOf {
    friend unsigned char* OptionsReadFlag() { return Flag; }
};
template struct OptionsReadFlagOf<&Fl::options_read_>;

// The defaults FLTK itself takes when no preference file says otherwise.
constexpr struct {
    Fl::Fl_Option option;
    bool on;
} kDefaults[] = {
    {Fl::OPTION_ARROW_FOCUS, false},  {Fl::OPTION_VISIBLE_FOCUS, true}, {Fl::OPTION_DND_TEXT, true},
    {Fl::OPTION_SHOW_TOOLTIPS, true}, {Fl::OPTION_FNFC_USES_GTK, true},
};

} // namespace

void UseDefaultToolkitOptions() {
    *OptionsReadFlag() = 1;
    for (const auto& [option, on] : kDefaults)
        Fl::option(option, on);
}

} // namespace tolvex::x11
