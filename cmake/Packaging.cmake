# The packages made of an install. On Windows: the installer
# quildor-VERSION-x64.msi (target msi, with Debian's wixl), and the install
# itself, which scripts/package puts into a zip with both programs, the
# licence, the notices of the code linked into the programs and the users'
# guide, for those who run programs without installing. Elsewhere: a Debian
# package (CPack) with both programs, the icon, the desktop entry, the
# manual pages, the copyright file and the changelog.
set(CPACK_PACKAGE_NAME quildor)
set(CPACK_PACKAGE_VENDOR "Quildor")
set(CPACK_PACKAGE_CONTACT "Quildor developers <developers@quildor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts Mathcad rebar tables into rebar input files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(QUILDOR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  # The texts a user opens in Notepad, with Windows' line ends: the licence,
  # the notices of what MinGW-w64 and GCC link into the programs (written
  # from the copyright files of Debian's packages that link it) and the
  # users' guide.
  set(VERSION ${PROJECT_VERSION})
  set(windows_texts ${PROJECT_BINARY_DIR}/windows-texts)
  set(texts LICENSE THIRD-PARTY-NOTICES.txt README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_texts}/LICENSE @ONLY NEWLINE_STYLE CRLF)
  foreach(text THIRD-PARTY-NOTICES.txt README.txt)
    configure_file(${QUILDOR_PACKAGING_DIR}/${text} ${windows_texts}/${text} @ONLY NEWLINE_STYLE CRLF)
  endforeach()
  list(TRANSFORM texts PREPEND ${windows_texts}/)
  install(FILES ${texts} DESTINATION .)

  # The installer carries the programs, the launcher of "Open Quildor here",
  # the same texts and the icon that Apps & features shows.
  find_program(QUILDOR_WIXL wixl)
  find_program(QUILDOR_MSIBUILD msibuild)
  set(QUILDOR_MSI ${PROJECT_BINARY_DIR}/quildor-${PROJECT_VERSION}-x64.msi)
  set(QUILDOR_MSI_FILES ${PROJECT_BINARY_DIR}/msi-files)
  if(QUILDOR_WIXL AND QUILDOR_MSIBUILD AND TARGET quildor)
    add_custom_command(
      OUTPUT ${QUILDOR_MSI}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUILDOR_MSI_FILES}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILDOR_MSI_FILES}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quildor> $<TARGET_FILE:quildor-convert>
              $<TARGET_FILE:quildor-here> ${texts} ${PROJECT_SOURCE_DIR}/res/quildor.ico ${QUILDOR_MSI_FILES}
      COMMAND ${CMAKE_COMMAND} -DWIXL=${QUILDOR_WIXL} -DMSIBUILD=${QUILDOR_MSIBUILD}
              -DWXS=${QUILDOR_PACKAGING_DIR}/quildor.wxs
              -DVERSION=${PROJECT_VERSION} -DFILES=${QUILDOR_MSI_FILES} -DOUTPUT=${QUILDOR_MSI}
              -P ${PROJECT_SOURCE_DIR}/cmake/MakeMsi.cmake
      DEPENDS quildor quildor-convert quildor-here ${QUILDOR_PACKAGING_DIR}/quildor.wxs
              ${PROJECT_SOURCE_DIR}/cmake/MakeMsi.cmake ${texts} ${PROJECT_SOURCE_DIR}/res/quildor.ico
      COMMENT "Making the Windows installer quildor-${PROJECT_VERSION}-x64.msi"
      VERBATIM)
    add_custom_target(msi ALL DEPENDS ${QUILDOR_MSI})
  else()
    message(STATUS "wixl or msibuild not found: no Windows installer (Debian's wixl and msitools make it)")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # The extended description, in lines of Debian's width.
  set(CPACK_PACKAGE_DESCRIPTION
      "Quildor turns the table REINF.PRN, which a Mathcad sheet writes for the
reinforcing bars of a box culvert, into the fixed-column input file of the
rebar program that runs under MicroStation.
.
The package holds the window (Qt) and the command-line converter
quildor-convert, for scripts and batches.")
  # The Qt libraries it was built with, as dpkg finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/quildor)
  install(FILES ${QUILDOR_PACKAGING_DIR}/debian/copyright DESTINATION ${doc})

  # The changelog and the manual pages, compressed as Debian's rules ask:
  # gzip -9, without the name and time stamp.
  find_program(QUILDOR_GZIP gzip REQUIRED)
  set(debian_files ${PROJECT_BINARY_DIR}/debian-files)
  set(changelog ${debian_files}/changelog.gz)
  set(manual_pages)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debian_files}
    COMMAND ${QUILDOR_GZIP} -9n -c ${QUILDOR_PACKAGING_DIR}/debian/changelog > ${changelog}
    DEPENDS ${QUILDOR_PACKAGING_DIR}/debian/changelog
    COMMENT "Compressing the changelog")
  if(TARGET quildor)
    # The window reads no arguments: its page is written in the project.
    configure_file(${QUILDOR_PACKAGING_DIR}/quildor.1.in ${debian_files}/quildor.1 @ONLY)
    add_custom_command(
      OUTPUT ${debian_files}/quildor.1.gz
      COMMAND ${QUILDOR_GZIP} -9n -c ${debian_files}/quildor.1 > ${debian_files}/quildor.1.gz
      DEPENDS ${debian_files}/quildor.1
      COMMENT "Compressing the manual page of quildor")
    list(APPEND manual_pages ${debian_files}/quildor.1.gz)
  endif()
  # quildor-convert's page is made from its --help and --version, with the
  # sections on its warnings and its exit status from the include file; the
  # footer names the version.
  find_program(QUILDOR_HELP2MAN help2man)
  if(QUILDOR_HELP2MAN)
    add_custom_command(
      OUTPUT ${debian_files}/quildor-convert.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${debian_files}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${QUILDOR_HELP2MAN} -DGZIP=${QUILDOR_GZIP}
              -DPROGRAM=$<TARGET_FILE:quildor-convert>
              "-DNAME=convert the Mathcad table REINF.PRN into a rebar input file"
              "-DSOURCE=Quildor ${PROJECT_VERSION}"
              -DINCLUDE=${QUILDOR_PACKAGING_DIR}/quildor-convert.h2m
              -DOUTPUT=${debian_files}/quildor-convert.1.gz
              -P ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake
      DEPENDS quildor-convert ${QUILDOR_PACKAGING_DIR}/quildor-convert.h2m ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake
      COMMENT "Making the manual page of quildor-convert from its --help"
      VERBATIM)
    list(APPEND manual_pages ${debian_files}/quildor-convert.1.gz)
  else()
    message(STATUS "help2man not found: the package gets no manual page of quildor-convert")
  endif()
  # The README, the user's part of the project's, without the pictures and
  # links into the source tree, which the package does not hold.
  set(readme ${debian_files}/README.md)
  add_custom_command(
    OUTPUT ${readme}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${readme}
            -P ${PROJECT_SOURCE_DIR}/cmake/InstalledReadme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/InstalledReadme.cmake
    COMMENT "Making the installed README from README.md"
    VERBATIM)
  add_custom_target(debian_files ALL DEPENDS ${changelog} ${manual_pages} ${readme})
  install(FILES ${changelog} ${readme} DESTINATION ${doc})
  # A stripped program keeps the compiler's notes in .comment and .note,
  # which Debian's packages leave out, as dh_strip does.
  find_program(QUILDOR_OBJCOPY objcopy)
  if(QUILDOR_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program quildor quildor-convert)
          set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
          if(EXISTS \"\${path}\")
            execute_process(COMMAND \"${QUILDOR_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                    \"\${path}\" COMMAND_ERROR_IS_FATAL ANY)
          endif()
        endforeach()
      endif()")
  endif()
  install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  include(CPack)
endif()
