# Run by cpack before it makes a package.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "the package needs a maintainer: configure with "
    "-DTOLVEX_PACKAGE_MAINTAINER=\"Name <address>\" (or set DEBFULLNAME and DEBEMAIL)")
endif()
