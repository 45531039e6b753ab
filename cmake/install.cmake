# What `cmake --install` (and with it the Debian package) puts where: the programs, the
# desktop entry, the icon, the AppStream metainfo, the man page and the systemd user unit. An
# installed qingluan keeps its settings in the user's data folder
# (~/.local/share/qingluan), since the folder of an installed program is not writable.
include(GNUInstallDirs)
install(TARGETS qingluan-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qingluan)
  install(TARGETS qingluan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/dist/qingluan.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/qingluan.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # What software centres show; its file name is the component id.
  set(metainfo ${CMAKE_BINARY_DIR}/packaging/${QINGLUAN_APPSTREAM_ID}.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/qingluan.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The window's few options, written by hand (help2man needs a program that runs here).
  if(NOT WIN32)
    set(window_man ${CMAKE_BINARY_DIR}/man/qingluan.1.gz)
    install(CODE "
      file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/man\")
      execute_process(COMMAND gzip -9nc \"${CMAKE_SOURCE_DIR}/packaging/qingluan.1\"
                      OUTPUT_FILE \"${window_man}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"gzip of the window's man page failed\")
      endif()
    ")
    install(FILES ${window_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

# The pinyin phrase file is LGPL-3 data and never compiled in: the programs read it at run
# time from beside them, else from <prefix>/share/qingluan (data/README.md).
if(WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/data/pinyin-more-phrases.txt DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(FILES ${CMAKE_SOURCE_DIR}/data/pinyin-more-phrases.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/qingluan)
  # The licences (a machine-readable copyright file) and the changelog where Debian keeps
  # them; gzip -n keeps the package the same from build to build.
  set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  install(CODE "
    file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/packaging\")
    execute_process(COMMAND gzip -9nc \"${CMAKE_SOURCE_DIR}/packaging/changelog\"
                    OUTPUT_FILE \"${changelog_gz}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"gzip of the changelog failed\")
    endif()
  ")
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The man page of qingluan-cli is its own --help (and the few sections help2man cannot
# find there), so it never describes commands the program does not have. It needs the
# program to run on the build machine.
find_program(QINGLUAN_HELP2MAN help2man)
if(QINGLUAN_HELP2MAN AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  set(man_include ${CMAKE_SOURCE_DIR}/packaging/qingluan-cli.h2m)
  set(man_page ${CMAKE_BINARY_DIR}/man/qingluan-cli.1)
  add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    # C.UTF-8: in the C locale help2man turns the Chinese of the help into question marks.
    COMMAND ${QINGLUAN_HELP2MAN} --no-info --locale=C.UTF-8 --include=${man_include}
            "--name=publish articles to a group of emlog blogs" --output=${man_page}
            $<TARGET_FILE:qingluan-cli>
    COMMAND gzip -9nf ${man_page}
    DEPENDS qingluan-cli ${man_include}
    COMMENT "Writing the man page of qingluan-cli"
    VERBATIM)
  add_custom_target(qingluan-cli-man ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The systemd user unit of `qingluan-cli schedule run`. <datadir>/systemd/user is on the
# user manager's search path for the /usr, /usr/local and ~/.local prefixes alike. The
# unit names the installed program by its full path, so it is written at install time,
# when the prefix (cmake --install --prefix) is known.
if(NOT WIN32)
  set(QINGLUAN_SYSTEMD_USER_UNIT_DIR "${CMAKE_INSTALL_DATADIR}/systemd/user"
      CACHE STRING "Where cmake --install puts the systemd user unit")
  set(unit_in ${CMAKE_SOURCE_DIR}/packaging/qingluan-schedule.service.in)
  set(unit_out ${CMAKE_BINARY_DIR}/packaging/qingluan-schedule.service)
  install(CODE "
    set(QINGLUAN_CLI_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qingluan-cli\")
    file(READ \"${unit_in}\" unit)
    file(CONFIGURE OUTPUT \"${unit_out}\" CONTENT \"\${unit}\" @ONLY)
  ")
  install(FILES ${unit_out} DESTINATION ${QINGLUAN_SYSTEMD_USER_UNIT_DIR})
endif()

# Software centres and desktops reject a malformed metainfo file or desktop entry
# silently; these catch it in the tests.
if(QINGLUAN_TESTS AND TARGET qingluan)
  find_program(QINGLUAN_APPSTREAMCLI appstreamcli)
  if(QINGLUAN_APPSTREAMCLI)
    add_test(NAME PackagingMetainfo
             COMMAND ${QINGLUAN_APPSTREAMCLI} validate --no-net --pedantic ${metainfo})
  endif()
  find_program(QINGLUAN_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(QINGLUAN_DESKTOP_FILE_VALIDATE)
    add_test(NAME PackagingDesktopEntry COMMAND ${QINGLUAN_DESKTOP_FILE_VALIDATE}
             ${CMAKE_SOURCE_DIR}/dist/qingluan.desktop)
  endif()
endif()
