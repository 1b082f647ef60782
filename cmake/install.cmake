# The installed tree: programs in bin/, the libraries and the X11 module together in a
# folder of their own under the library folder (the platform looks for the library and
# the module beside itself), found through run paths relative to each file, so that an
# installed or unpacked tree runs from wherever it lies.
include(GNUInstallDirs)

set(TOLVEX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tolvex)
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
foreach(program ${installed_programs})
  install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The files the programs share: the settings file, the hotkey table file and the lock.
install(FILES ${CMAKE_SOURCE_DIR}/man/tolvex.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
