# The packages that `cpack` makes of an install: on Windows a zip with both
# programs and the README, elsewhere a Debian package with both programs,
# the icon and the desktop entry.
set(CPACK_PACKAGE_NAME quildor)
set(CPACK_PACKAGE_VENDOR "Quildor")
set(CPACK_PACKAGE_CONTACT "Quildor <quildor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts the Mathcad rebar table REINF.PRN into the MicroStation Rebar program's reinf.inp")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quildor-${PROJECT_VERSION}-windows-x86_64)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_PACKAGE_DESCRIPTION
      "The window (Qt) and the command-line converter quildor-convert turn the Mathcad table REINF.PRN of a box culvert into the fixed-column input file of the MicroStation Rebar program.")
  # The Qt libraries it was built with, as dpkg finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quildor)
endif()
include(CPack)
