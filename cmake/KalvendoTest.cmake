# SPDX-License-Identifier: GPL-3.0-or-later
# kalvendo_add_test(name source... [LIBS lib...])
# One Qt Test executable per area, registered with ctest, run headless and in German.
function(kalvendo_add_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    qt_add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    target_link_libraries(${name} PRIVATE Qt6::Test kalvendo_testsupport ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;TZ=Europe/Berlin"
        TIMEOUT 600)
endfunction()
