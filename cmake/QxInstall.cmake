# SPDX-License-Identifier: GPL-3.0-or-later
# Installing QX736 (cmake --install) and packaging it (cpack -G DEB). Included last, when
# every program target is defined.
include(GNUInstallDirs)

# The udev rule that gives the logged-in user the meter. A relative folder is taken under
# the install prefix (/usr/lib/udev/rules.d for the package); udev reads /usr/lib and /etc
# only, so an install under /usr/local wants -DQX_UDEV_RULES_DIR=/etc/udev/rules.d.
set(QX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule of the meter is installed")

install(TARGETS qx736 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qx736-cli)
  install(TARGETS qx736-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# What the program reads from its data folder (<prefix>/share/qx736, found from the
# program's own folder): the default chart template and the help page.
set(QX_SHARED_DIR ${CMAKE_INSTALL_DATADIR}/qx736)
install(FILES ${PROJECT_BINARY_DIR}/template/graph.ghf DESTINATION ${QX_SHARED_DIR}/template)
install(FILES ${PROJECT_SOURCE_DIR}/resources/QX736HELP.htm DESTINATION ${QX_SHARED_DIR})
# Translations, when they are built as files beside the program rather than as resources.
if(EXISTS ${PROJECT_BINARY_DIR}/translations)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/translations/ DESTINATION ${QX_SHARED_DIR}/translations
          FILES_MATCHING PATTERN "*.qm")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/70-qx736.rules DESTINATION ${QX_UDEV_RULES_DIR})

# The recording service, a systemd template unit (one instance per meter), with its example
# settings. A relative folder is taken under the prefix like the udev rule's (systemd reads
# /usr/lib, /lib and /usr/local/lib). Its ExecStart names the recorder where this install puts
# it, which is known only when installing: the unit is written then.
set(QX_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING "Where the recording service's systemd unit is installed")
if(IS_ABSOLUTE "${QX_SYSTEMD_UNIT_DIR}")
  set(qx_unit_dir "${QX_SYSTEMD_UNIT_DIR}")
else()
  set(qx_unit_dir "\${CMAKE_INSTALL_PREFIX}/${QX_SYSTEMD_UNIT_DIR}")
endif()
install(CODE "
  set(QX_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qx736-cli\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/systemd/qx736-record@.service.in\"
                 \"${PROJECT_BINARY_DIR}/packaging/qx736-record@.service\" @ONLY)
  file(INSTALL DESTINATION \"${qx_unit_dir}\" TYPE FILE
       FILES \"${PROJECT_BINARY_DIR}/packaging/qx736-record@.service\")")
install(FILES ${PROJECT_SOURCE_DIR}/resources/systemd/record-SERIAL.conf
              ${PROJECT_SOURCE_DIR}/resources/systemd/mqtt-credentials
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qx736/examples)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/qx736.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/qx736.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The file types: the file manager knows graphs and collections, shows them with their icons
# and opens them with the program (the desktop entry's MimeType).
install(FILES ${PROJECT_SOURCE_DIR}/resources/mime/qx736.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/scalable/mimetypes/application-x-qx736-graph.svg
              ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/scalable/mimetypes/application-x-qx736-collection.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)

# Who answers for the package, in its control file, changelog and copyright file. Without
# -DQX_MAINTAINER="Name <address>", the Debian convention (DEBFULLNAME, DEBEMAIL), else the
# git identity of the tree being built.
if(NOT QX_MAINTAINER)
  if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(qx_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE qx_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE qx_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(qx_name AND qx_email)
      set(qx_maintainer "${qx_name} <${qx_email}>")
    else()
      set(qx_maintainer "QX736 developers <qx736@localhost.localdomain>")
      message(WARNING "No maintainer known: set -DQX_MAINTAINER=\"Name <address>\" for a package to ship")
    endif()
  endif()
endif()
set(QX_MAINTAINER "${qx_maintainer}" CACHE STRING "Maintainer of the package: Name <address>")
set(QX_HOMEPAGE "https://qx736.example.org" CACHE STRING "The project's home page, for the package and its metainfo")
set(QX_APPSTREAM_ID "org.example.qx736.QX736" CACHE STRING "The AppStream component id (reverse DNS of the home page)")

# The metainfo for software centres, the manual pages (compressed, as distributions ship
# them), the shell completion, and the copyright file and changelog every package carries.
set(qx_generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/qx736.metainfo.xml.in
               ${qx_generated}/${QX_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/packaging/copyright.in ${qx_generated}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/packaging/changelog.in ${qx_generated}/changelog @ONLY)
set(qx_compressed "")
foreach(page man/qx736.1 man/qx736-cli.1 changelog)
  get_filename_component(name ${page} NAME)
  if(page STREQUAL "changelog")
    set(source ${qx_generated}/changelog)
  else()
    set(source ${PROJECT_SOURCE_DIR}/resources/${page})
  endif()
  add_custom_command(OUTPUT ${qx_generated}/${name}.gz
    COMMAND gzip -9 -n -c ${source} > ${qx_generated}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND qx_compressed ${qx_generated}/${name}.gz)
endforeach()
add_custom_target(qx_packaging_files ALL DEPENDS ${qx_compressed})
install(FILES ${qx_generated}/${QX_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${qx_generated}/qx736.1.gz ${qx_generated}/qx736-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/qx736-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/qx736-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME qx736)
install(FILES ${qx_generated}/copyright ${qx_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qx736)

# The Debian package. dpkg-shlibdeps (package dpkg-dev, with `file`) finds the libraries
# the program links; what it loads as plug-ins is named here: Qt's platform plug-ins
# (X11, Wayland). A Qt module that is linked (Svg for a picture export, say) is found by
# shlibdeps by itself; one loaded only as a plug-in must be added here.
set(CPACK_PACKAGE_NAME qx736)
set(CPACK_PACKAGE_VENDOR "QX736")
set(CPACK_PACKAGE_CONTACT "${QX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QX_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program of the QX736 four-channel thermometer")
set(CPACK_PACKAGE_DESCRIPTION "Mirrors the meter's display on a virtual front panel whose keys\n\
operate the meter, records the four channels into a real-time graph,\n\
downloads the data logger memory, saves, opens and prints recordings,\n\
and services the meter (USB HID, 04D9:E000). qx736-cli runs the meter\n\
from scripts. The udev rule gives the user at the seat the meter.")
# Once installed, a meter already plugged in gets the udev rule at once, the recording
# service has its user and systemd knows its unit; running recorders stop on removal and
# restart on an upgrade.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/packaging/postinst
                                       ${PROJECT_SOURCE_DIR}/resources/packaging/prerm
                                       ${PROJECT_SOURCE_DIR}/resources/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The whole version, as --version and the changelog give it.
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser: the postinst makes the recording service's user.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, adduser")
# Qt's own French texts (Oui, Non, Annuler, the file dialogs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The icon, desktop menu and file type caches are refreshed by their own dpkg triggers;
# udev by the postinst above.
include(CPack)
