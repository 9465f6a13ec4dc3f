# The Windows package: a ZIP with kestrane-cli.exe, int.dll beside it and a short README,
# made by "cpack" in the windows-cross build tree.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)

set(CPACK_PACKAGE_NAME "kestrane-cli")
set(CPACK_PACKAGE_VENDOR "Kestrane developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_FILE_NAME "kestrane-cli-${PROJECT_VERSION}-windows-x64")
# The archive opens to one folder of that name, holding the three files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
