# The Debian package: `cpack -G DEB` in the build folder, with TOLVEX_PACKAGE_MAINTAINER set
# (cmake/install.cmake). Its dependencies come from the shared libraries the installed
# files link (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME tolvex)
set(CPACK_PACKAGE_VERSION ${TOLVEX_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvex")
set(CPACK_PACKAGE_CONTACT "${TOLVEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "floating bar of programmable buttons with system-wide hotkeys")
# The summary is the first line of the package's description, this its long text; each
# line shorter than 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "Tolvex is a bar of twelve buttons in up to 99 panels. Each button starts a
program with no arguments, the files selected in a file list, a line typed
when it is pressed or fixed arguments, and each can carry a hotkey that works
in every application of the X display. Settings live in a plain text file
that tolvex-ini reads and changes; tolvex-inspect explains why a hotkey fires
or not.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries lie in a private folder that the package brings along.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# A package is refused without a real maintainer, before CPack makes one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_check.cmake)
include(CPack)
