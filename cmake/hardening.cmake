# Hardening, as Debian builds its packages: position-independent executables, the
# relocations read-only after start and bound at once (RELRO, bindnow), the stack
# protector, and the fortified string and memory functions, which need optimisation.
# Builds under the sanitizers or for fuzzing bring checks of their own and go without.
if(TOLVEX_SANITIZE OR TOLVEX_FUZZ)
  return()
endif()
include(CheckPIESupported)
check_pie_supported()
target_compile_options(tolvex-defaults INTERFACE -fstack-protector-strong
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
target_link_options(tolvex-defaults INTERFACE -Wl,-z,relro -Wl,-z,now)
