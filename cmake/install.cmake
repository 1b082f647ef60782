# The installed tree: programs in bin/, the libraries and the X11 module together in a
# folder of their own under the library folder (the platform looks for the library and
# the module beside itself), found through run paths relative to each file, so that an
# installed or unpacked tree runs from wherever it lies.
include(GNUInstallDirs)

# On a multiarch system the private folder lies in the architecture's library folder, as
# Debian keeps architecture-dependent private libraries. Libraries found through run paths
# need no ldconfig, and CPack adds its calls only for libraries in lib/ or one below it.
set(TOLVEX_LIBDIR_BASE ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(TOLVEX_LIBDIR_BASE lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(TOLVEX_INSTALL_LIBDIR ${TOLVEX_LIBDIR_BASE}/tolvex)
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TOLVEX_INSTALL_LIBDIR})

set(installed_programs)
foreach(program tolvex-host tolvex-ini tolvex-inspect tolvex-ctl)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    list(APPEND installed_programs ${program})
  endif()
endforeach()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(installed_libraries tolvex-kernel tolvex-platform tolvex)
if(TARGET tolvex-x11)
  list(APPEND installed_libraries tolvex-x11)
endif()
set_target_properties(${installed_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${installed_libraries}
  LIBRARY DESTINATION ${TOLVEX_INSTALL_LIBDIR} NAMELINK_SKIP)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/tolvex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tolvex.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tolvex-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME tolvex.png)

# Man pages and the changelog go compressed, as man and Debian read them; gzip -n keeps no
# time stamp, so the same sources give the same files.
set(TOLVEX_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
function(tolvex_compressed source output)
  add_custom_command(OUTPUT ${TOLVEX_COMPRESSED_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVEX_COMPRESSED_DIR}
    COMMAND gzip -9nc ${source} > ${TOLVEX_COMPRESSED_DIR}/${output}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TOLVEX_COMPRESSED_FILES ${TOLVEX_COMPRESSED_DIR}/${output})
endfunction()

foreach(program ${installed_programs})
  tolvex_compressed(${CMAKE_SOURCE_DIR}/man/${program}.1 ${program}.1.gz)
  install(FILES ${TOLVEX_COMPRESSED_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The files the programs share: the settings file, the hotkey table file and the lock.
tolvex_compressed(${CMAKE_SOURCE_DIR}/man/tolvex.5 tolvex.5.gz)
install(FILES ${TOLVEX_COMPRESSED_DIR}/tolvex.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# The copyright and the Debian changelog, with this build's version and maintainer.
set(TOLVEX_VERSION 0.1.0)
set(TOLVEX_PACKAGE_MAINTAINER_DEFAULT "")
if(DEFINED ENV{DEBEMAIL} OR DEFINED ENV{EMAIL})
  set(address "$ENV{DEBEMAIL}")
  if(NOT address)
    set(address "$ENV{EMAIL}")
  endif()
  set(name "$ENV{DEBFULLNAME}")
  if(NOT name)
    set(name "$ENV{NAME}")
  endif()
  string(STRIP "${name} <${address}>" TOLVEX_PACKAGE_MAINTAINER_DEFAULT)
endif()
set(TOLVEX_PACKAGE_MAINTAINER "${TOLVEX_PACKAGE_MAINTAINER_DEFAULT}" CACHE STRING
  "The Debian package's maintainer, \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL)")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
tolvex_compressed(${CMAKE_BINARY_DIR}/changelog changelog.gz)
install(FILES ${TOLVEX_COMPRESSED_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

get_property(compressed GLOBAL PROPERTY TOLVEX_COMPRESSED_FILES)
add_custom_target(tolvex-compressed ALL DEPENDS ${compressed})
