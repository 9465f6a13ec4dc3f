# Desktop integration files, manual pages and the Debian package.

install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestrane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestrane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.kestrane.Kestrane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages are kept as text in docs/man and installed compressed, as Debian expects.
find_program(GZIP_EXE gzip)
foreach(page kestrane.1 kestrane-cli.1)
  set(src ${CMAKE_SOURCE_DIR}/docs/man/${page})
  if(EXISTS ${src})
    if(GZIP_EXE)
      set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
      add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${GZIP_EXE} -9 -n -c ${src} > ${gz}
        DEPENDS ${src} VERBATIM)
      list(APPEND KESTRANE_MAN_PAGES ${gz})
      install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      install(FILES ${src} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()
if(KESTRANE_MAN_PAGES)
  add_custom_target(man_pages ALL DEPENDS ${KESTRANE_MAN_PAGES})
endif()

set(CPACK_PACKAGE_NAME "kestrane")
set(CPACK_PACKAGE_VENDOR "Kestrane developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Kestrane developers <kestrane@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Installs an intro screen into Sega Genesis / Mega Drive ROM images
 Kestrane appends a 68000 intro program to a cartridge image, points the reset
 vector at it and lets you set the intro's 16-colour palette, its 320x224
 picture and its playback speed. It has a Qt window and a command line.")
# The shared libraries the programs link decide the runtime dependencies; the
# platform plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
