# Desktop integration files, manual pages and the Debian package.

install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestrane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestrane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.kestrane.Kestrane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog are kept as text and installed compressed, as Debian
# expects; -n keeps the build's time out of the archive, so rebuilds give equal bytes.
find_program(GZIP_EXE gzip)
set(KESTRANE_GZIPPED_FILES)
function(kestrane_install_gzipped source name destination)
  if(NOT EXISTS ${source})
    return()
  endif()
  if(GZIP_EXE)
    set(gz ${CMAKE_BINARY_DIR}/gz/${name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
      COMMAND ${GZIP_EXE} -9 -n -c ${source} > ${gz}
      DEPENDS ${source} VERBATIM)
    set(KESTRANE_GZIPPED_FILES ${KESTRANE_GZIPPED_FILES} ${gz} PARENT_SCOPE)
    install(FILES ${gz} DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()

foreach(page kestrane.1 kestrane-cli.1)
  kestrane_install_gzipped(${CMAKE_SOURCE_DIR}/docs/man/${page} ${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
kestrane_install_gzipped(${CMAKE_SOURCE_DIR}/packaging/changelog changelog ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrane)
if(KESTRANE_GZIPPED_FILES)
  add_custom_target(gzipped_docs ALL DEPENDS ${KESTRANE_GZIPPED_FILES})
endif()
# The machine-readable copyright file Debian looks for beside the changelog.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrane)

set(CPACK_PACKAGE_NAME "kestrane")
set(CPACK_PACKAGE_VENDOR "Kestrane developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Kestrane developers <kestrane@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
# Debian installs programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# The summary above is the package's synopsis; this text follows it and says more.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The intro is a picture screen the console shows before the game starts:
a small 68000 program of Kestrane's own, appended to the cartridge image,
which fades a 320x224 picture in and out and then starts the game as a
reset would.
.
The window (English and Russian) and the command-line program kestrane-cli
insert the intro, point the reset vector at it, set its 16-colour palette,
turn PNG, JPEG, GIF or BMP pictures into Genesis tiles, choose how fast the
picture appears, preview the screen, and write BPS and IPS patches.")
# The shared libraries the programs link decide the runtime dependencies; the
# platform plugins and Qt's own translations (the dialogs' texts in Russian) are
# loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
include(CPack)
