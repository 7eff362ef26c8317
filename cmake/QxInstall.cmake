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

install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/99-qx736.rules DESTINATION ${QX_UDEV_RULES_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/qx736.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/qx736.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package. dpkg-shlibdeps (package dpkg-dev, with `file`) finds the libraries
# the program links; what it loads as plug-ins is named here: Qt's platform plug-ins
# (X11, Wayland). A Qt module that is linked (Svg for a picture export, say) is found by
# shlibdeps by itself; one loaded only as a plug-in must be added here.
set(CPACK_PACKAGE_NAME qx736)
set(CPACK_PACKAGE_VENDOR "QX736")
set(CPACK_PACKAGE_CONTACT "QX736 maintainers <maintainers@qx736.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion program of the QX736 four-channel thermocouple thermometer")
set(CPACK_PACKAGE_DESCRIPTION "Mirrors the meter's display on a virtual front panel whose keys operate the meter,\n\
records the four channels into a real-time graph, downloads the data logger memory,\n\
saves, opens and prints recordings, and services the meter (USB HID, 04D9:E000).\n\
The udev rule gives the logged-in user access to the meter.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own French texts (Oui, Non, Annuler, the file dialogs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# udev and the icon and desktop menu caches are refreshed by their own dpkg triggers.
include(CPack)
