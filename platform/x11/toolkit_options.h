// FLTK's own options, taken from its built-in defaults instead of its preference files.
#pragma once

namespace tolvex::x11 {

// Before any widget asks for an option: FLTK would read ~/.fltk/fltk.org/fltk.prefs and
// /etc/fltk/fltk.org/fltk.prefs and write both back, making ~/.fltk/ (and, run as root,
// /etc/fltk/) where there was nothing.
void UseDefaultToolkitOptions();

} // namespace tolvex::x11
