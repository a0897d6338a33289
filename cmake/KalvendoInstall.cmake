# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts on a system, and the Debian package made from it.
include(GNUInstallDirs)

# The package's documentation folder is named after the package, not after the project.
set(KALVENDO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kalvendo)

set(KALVENDO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KALVENDO_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/pictures/instrument-256.svg)
set(KALVENDO_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_custom_command(
    OUTPUT ${KALVENDO_ICON_DIR}/256x256/apps/kalvendo.png
    COMMAND kalvendo-iconrender ${KALVENDO_ICON_SVG} ${KALVENDO_ICON_DIR} ${KALVENDO_ICON_SIZES}
    DEPENDS kalvendo-iconrender ${KALVENDO_ICON_SVG}
    COMMENT "Rendering the desktop icon")
add_custom_target(kalvendo_icons ALL DEPENDS ${KALVENDO_ICON_DIR}/256x256/apps/kalvendo.png)

install(TARGETS kalvendo kalvendo-metersim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/install/kalvendo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KALVENDO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME kalvendo.svg)
foreach(size ${KALVENDO_ICON_SIZES})
    install(FILES ${KALVENDO_ICON_DIR}/${size}x${size}/apps/kalvendo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# udev reads its rules from /usr/lib/udev/rules.d, whatever the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(KALVENDO_UDEV_DIR lib/udev/rules.d)
else()
    set(KALVENDO_UDEV_DIR ${CMAKE_INSTALL_LIBDIR}/udev/rules.d)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/install/70-kalvendo.rules DESTINATION ${KALVENDO_UDEV_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/install/org.kalvendo.Kalvendo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages: the project's version put in, gzipped without name and time so that
# two builds give the same bytes. The uncompressed pages stay in KALVENDO_MAN_DIR for the
# test that holds each of KALVENDO_MAN_PROGRAMS to its --help.
set(KALVENDO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KALVENDO_MAN_PROGRAMS kalvendo kalvendo-metersim)
if(TARGET kalvendo-log)
    list(APPEND KALVENDO_MAN_PROGRAMS kalvendo-log)
endif()
set(KALVENDO_MAN_GZ)
foreach(program ${KALVENDO_MAN_PROGRAMS})
    set(page ${KALVENDO_MAN_DIR}/${program}.1)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${program}.1.in ${page} @ONLY)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND gzip -n -9 -c ${page} > ${page}.gz
        DEPENDS ${page}
        COMMENT "Compressing the manual page of ${program}")
    list(APPEND KALVENDO_MAN_GZ ${page}.gz)
endforeach()
add_custom_target(kalvendo_man ALL DEPENDS ${KALVENDO_MAN_GZ})
install(FILES ${KALVENDO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Licence, copyright and history. NEWS is written as a Debian changelog, so that the
# package can carry it as its own: a native package's changelog is changelog.gz.
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/NEWS > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/NEWS
    COMMENT "Compressing the changelog")
add_custom_target(kalvendo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/resources/install/copyright ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${KALVENDO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvendo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kalvendo developers")
set(CPACK_PACKAGE_CONTACT "Kalvendo Developers <maintainers@kalvendo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Data logger for a handheld digital multimeter")
# The extended description; an empty line becomes the " ." of the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Kalvendo records the readings of a handheld digital multimeter that sends the
content of its display over a USB-to-serial bridge (cp210x, USB id 10c4:ea60),
one 8-byte frame per reading at 2400 baud.

The window program, kalvendo, shows each reading on a live readout that
imitates the meter's display, with a bar graph and a running MIN/MAX. It keeps
up to 50000 readings, lists them in a table, draws them as a trend chart and
in a larger graph window, saves them as a text report or a tab-separated
export and prints the table and the chart. Its user interface is German.

kalvendo-log writes one line per reading (CSV, TSV, JSON Lines or InfluxDB line
protocol) without a display, for logging over ssh or as a service, from one
meter or several on one clock, into a file per day if wished. It can publish
every reading to an MQTT broker without losing one while the broker is away,
and watch alarms that run a program or start and stop the recording.
kalvendo-metersim simulates the meter on a pseudo-terminal, to try Kalvendo
without it. A udev rule lets the user at the seat open the meter's bridge
without joining the dialout group.]=])
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kalvendo.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system's plugins, the German dialogs, the stand-in for Arial, libmosquitto (for
# publishing to a broker) and libcups (for the print queue) are loaded at run time, so no
# library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, libmosquitto1, libcups2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, cups")
# The binaries go stripped into the package and their debug symbols into kalvendo-dbgsym
# (a .ddeb beside the .deb), found again by build id under /usr/lib/debug/.build-id.
# CPack splits them itself: stripping at install (CPACK_STRIP_FILES) would leave it
# nothing to split.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/KalvendoDbgsym.cmake)
include(CPack)
