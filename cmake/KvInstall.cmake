# Install rules: the kelvo program, its program folder (share/kelvo), the
# desktop entry and the application icon in the icon theme, so that Kelvo
# appears in the desktop's menu. The program itself is only installed once
# its target exists.
include(GNUInstallDirs)

if(TARGET kelvo)
  install(TARGETS kelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# Projectors are copies of kvplayer, which Kelvo finds beside itself.
if(TARGET kvplayer)
  install(TARGETS kvplayer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The input hook library is loaded by name at run time; the program finds it
# through its run path.
if(TARGET kvsys)
  install(TARGETS kvsys LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kelvo)
  if(TARGET kelvo)
    # Built with the installed run path too: otherwise CMake pads the build's
    # empty run path with separators to make room for it, and empty entries
    # make the loader search the current folder for libraries. In the build
    # the program finds the hook library beside itself.
    set_target_properties(kelvo PROPERTIES
      INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/kelvo" BUILD_WITH_INSTALL_RPATH ON)
  endif()
endif()

# The program folder as the build lays it out beside the program, without the
# build's own fragments and the desktop entry (which goes to its own place).
install(DIRECTORY ${KV_DATA_OUTPUT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo
  PATTERN "generated" EXCLUDE
  PATTERN "desktop" EXCLUDE
  PATTERN "*.cmake" EXCLUDE)

install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/kelvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${KV_DATA_OUTPUT_DIR}/icons/${size}x${size}/kelvo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
