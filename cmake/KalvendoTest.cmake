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

# kalvendo_add_unittest_methods(PREFIX prefix LABEL label ENVIRONMENT env...)
# Every test method of the test_*.py files in the calling folder as a ctest case of its own,
# named PREFIX<suite>_<class>_<method> and run by Debian's own Python: a new method is never
# left out, and a test that needs a process of its own has one.
function(kalvendo_add_unittest_methods)
    cmake_parse_arguments(ARG "" "PREFIX;LABEL" "ENVIRONMENT" ${ARGN})
    file(GLOB suites RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/test_*.py)
    foreach(file ${suites})
        string(REGEX REPLACE "^test_(.*)\\.py$" "\\1" suite ${file})
        file(STRINGS ${file} lines
            REGEX "^class [A-Za-z0-9_]+\\(unittest\\.TestCase\\)|^    def test_")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        foreach(line ${lines})
            if(line MATCHES "^class ([A-Za-z0-9_]+)")
                set(class ${CMAKE_MATCH_1})
            elseif(line MATCHES "def test_([A-Za-z0-9_]+)")
                set(name ${ARG_PREFIX}${suite}_${class}_${CMAKE_MATCH_1})
                add_test(NAME ${name}
                    COMMAND /usr/bin/python3 -W ignore -m unittest -v
                            test_${suite}.${class}.test_${CMAKE_MATCH_1}
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
                set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
                    ENVIRONMENT "${ARG_ENVIRONMENT}")
            endif()
        endforeach()
    endforeach()
endfunction()
