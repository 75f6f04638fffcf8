# Installing Kelta like any desktop program: the executable, its desktop entry, its icon in
# the hicolor sizes, its AppStream metainfo, its manual page and its notices. `make install`
# and the Debian package (debian/, `make deb`) both go through these rules.
include(GNUInstallDirs)

# Where the README's screenshots are published, for the AppStream metainfo (software centres
# fetch them from there), and the metainfo's component id.
set(KELTA_SCREENSHOT_URL "https://kelta.invalid/docs" CACHE STRING
    "Address of the folder that holds docs/main-screen.png, intro.png and about-box.png")
set(KELTA_APPSTREAM_ID "invalid.kelta.Kelta" CACHE STRING "AppStream component id")
# The project's pages, for the metainfo; an empty one is left out of it.
set(KELTA_HOMEPAGE_URL "" CACHE STRING "Address of Kelta's home page")
set(KELTA_BUGTRACKER_URL "" CACHE STRING "Address where Kelta's bugs are reported")
set(KELTA_METAINFO_URLS "")
foreach(kind homepage bugtracker)
  string(TOUPPER ${kind} name)
  if(KELTA_${name}_URL)
    string(REPLACE "&" "&amp;" url "${KELTA_${name}_URL}")
    string(REPLACE "<" "&lt;" url "${url}")
    string(APPEND KELTA_METAINFO_URLS "  <url type=\"${kind}\">${url}</url>\n")
  endif()
endforeach()

set(KELTA_SHARE_BUILD ${CMAKE_BINARY_DIR}/share)
set(KELTA_METAINFO ${KELTA_SHARE_BUILD}/metainfo/${KELTA_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/data/kelta.metainfo.xml.in ${KELTA_METAINFO} @ONLY)

# ---- The hicolor icons: the sizes drawn as pixel tables written by icongen, and Kelta's own
# icon exported by Kelta at whole scales ----
set(KELTA_ICON_SIZES ${KELTA_ICON_TABLE_SIZES} 32 64 128 256)
list(SORT KELTA_ICON_SIZES COMPARE NATURAL)
set(KELTA_HICOLOR_PNGS)
foreach(size ${KELTA_ICON_TABLE_SIZES})
  set(png ${KELTA_SHARE_BUILD}/icons/hicolor/${size}x${size}/apps/kelta.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELTA_SHARE_BUILD}/icons/hicolor/${size}x${size}/apps
    COMMAND icongen png ${CMAKE_SOURCE_DIR}/assets/icon/kelta-${size}.txt ${png}
    DEPENDS icongen ${CMAKE_SOURCE_DIR}/assets/icon/kelta-${size}.txt
    COMMENT "Writing the ${size} x ${size} icon" VERBATIM)
  list(APPEND KELTA_HICOLOR_PNGS ${png})
endforeach()
foreach(size 32 64 128 256)
  math(EXPR scale "${size} / 32")
  set(png ${KELTA_SHARE_BUILD}/icons/hicolor/${size}x${size}/apps/kelta.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELTA_SHARE_BUILD}/icons/hicolor/${size}x${size}/apps
    # No file of an earlier run survives an export that writes none, and a build never opens
    # a window on the desktop it runs on.
    COMMAND ${CMAKE_COMMAND} -E rm -f ${png}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            $<TARGET_FILE:kelta> export ${KELTA_ICON} ${png} --scale ${scale}
    DEPENDS kelta ${KELTA_ICON}
    COMMENT "Exporting the ${size} x ${size} icon" VERBATIM)
  list(APPEND KELTA_HICOLOR_PNGS ${png})
endforeach()

# ---- The manual page, from its scdoc source ----
find_program(KELTA_SCDOC scdoc)
set(KELTA_MANPAGE ${KELTA_SHARE_BUILD}/man/man1/kelta.1)
if(KELTA_SCDOC)
  add_custom_command(
    OUTPUT ${KELTA_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELTA_SHARE_BUILD}/man/man1
    COMMAND ${KELTA_SCDOC} < ${CMAKE_SOURCE_DIR}/docs/kelta.1.scd > ${KELTA_MANPAGE}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/kelta.1.scd
    COMMENT "Writing the manual page kelta.1")
endif()

# Everything installed besides the program, built with it (the icons by its `kelta export`), so
# that an install as root finds everything built.
add_custom_target(kelta_desktop_files ALL DEPENDS ${KELTA_HICOLOR_PNGS} ${KELTA_MANPAGE})

# ---- Install rules ----
install(TARGETS kelta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (`cmake --install --strip`) drops the intro's pictures appended to the
# program: they are appended again to the installed file (picturegen leaves a file that still
# ends with them as it is). The Debian package runs this component alone after its own strip.
install(CODE "execute_process(COMMAND \"$<TARGET_FILE:picturegen>\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelta\"
                ${KELTA_PICTURES} COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT kelta_pictures)
# The exported icons and the manual page are built with everything else (kelta_desktop_files
# is part of the default build; `make install` builds it first). An install never builds: a
# build started from it could relink the program while tests run it.
install(FILES ${CMAKE_SOURCE_DIR}/data/kelta.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELTA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KELTA_ICON_SIZES})
  install(FILES ${KELTA_SHARE_BUILD}/icons/hicolor/${size}x${size}/apps/kelta.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KELTA_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/kelta)
if(KELTA_SCDOC)
  install(FILES ${KELTA_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NEWS.md ${CMAKE_SOURCE_DIR}/NOTICE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- Kelta's own icon, drawn in Kelta: `cmake --build build --target icon` rewrites
# assets/kelta.ico from a run of the editor on the scripted device ----
add_executable(kelta_draw_icon tools/draw_icon.cpp)
target_compile_options(kelta_draw_icon PRIVATE ${KELTA_WARNINGS})
target_link_libraries(kelta_draw_icon PRIVATE kelta_script)
set(KELTA_ICON_SHEET ${CMAKE_SOURCE_DIR}/docs/icon-sizes.png)
add_custom_target(icon
  COMMAND kelta_draw_icon $<TARGET_FILE:kelta> ${CMAKE_SOURCE_DIR}/assets/icon/kelta-32.txt
          ${KELTA_ICON}
  COMMAND icongen sheet ${KELTA_ICON_SHEET} ${KELTA_ICON} ${KELTA_ICON_TABLES}
  COMMENT "Drawing assets/kelta.ico in Kelta on the scripted device; docs/icon-sizes.png")
# The README's timelapse of that drawing: `cmake --build build --target timelapse` rewrites
# docs/kelta-icon-timelapse.gif from a recording of the run.
add_custom_target(timelapse
  COMMAND kelta_draw_icon $<TARGET_FILE:kelta> ${CMAKE_SOURCE_DIR}/assets/icon/kelta-32.txt
          ${CMAKE_BINARY_DIR}/kelta-icon.ico ${CMAKE_BINARY_DIR}/kelta-icon.kelta-rec
  COMMAND kelta replay ${CMAKE_BINARY_DIR}/kelta-icon.kelta-rec
          --timelapse ${CMAKE_SOURCE_DIR}/docs/kelta-icon-timelapse.gif --scale 4
  COMMENT "Writing docs/kelta-icon-timelapse.gif from a recorded drawing of Kelta's icon")
add_test(NAME package.icon
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/icon.sh $<TARGET_FILE:kelta_draw_icon>
                 $<TARGET_FILE:kelta> $<TARGET_FILE:icongen> ${CMAKE_SOURCE_DIR})

# The manual page against the program's --help.
add_test(NAME package.manual
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/manual.sh $<TARGET_FILE:kelta>
                 ${CMAKE_SOURCE_DIR}/docs/kelta.1.scd)

# ---- Tests of the installed files (not under the sanitizers: they build a release package) ----
if(NOT KELTA_SANITIZE)
  set(KELTA_PACKAGE_OUT ${CMAKE_BINARY_DIR}/package)
  add_test(NAME package.install
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/install.sh ${CMAKE_BINARY_DIR})
  # Building the package is what this test checks: dpkg-buildpackage on a copy of the sources
  # in a folder of its own, which reads and writes nothing of this build dir.
  add_test(NAME package.deb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb.sh ${CMAKE_SOURCE_DIR}
                   ${KELTA_PACKAGE_OUT})
  add_test(NAME package.checks
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/checks.sh ${KELTA_PACKAGE_OUT})
  add_test(NAME package.installed
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/installed.sh ${KELTA_PACKAGE_OUT})
  set_tests_properties(package.install PROPERTIES TIMEOUT 300)
  set_tests_properties(package.deb PROPERTIES TIMEOUT 900 FIXTURES_SETUP kelta_deb)
  set_tests_properties(package.checks PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED kelta_deb)
  set_tests_properties(package.installed PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED kelta_deb
                       SKIP_RETURN_CODE 77)
endif()
