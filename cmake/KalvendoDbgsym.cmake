# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once the packages are made (CPACK_POST_BUILD_SCRIPTS). The debug symbol
# package that CPack 3.25 writes lists its md5sums under the paths of CPack's staging
# folder, so dpkg and debsums look for files that never exist, and it has no copyright.
# This unpacks it, lists the sums under the installed paths, makes the debug files plain
# data (0644, as Debian ships them), points its documentation folder at the main
# package's, as Debian's own -dbgsym packages do, and packs it again.
foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-repack)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    set(sums "")
    foreach(path ${debug_files})
        file(CHMOD ${tree}/${path} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 ${tree}/${path} sum)
        string(APPEND sums "${sum}  ${path}\n")
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")

    string(REGEX REPLACE "^.*/([^/_]+)-dbgsym_[^/]*$" "\\1" main_package ${package})
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${main_package} ${tree}/usr/share/doc/${main_package}-dbgsym SYMBOLIC)

    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
