# What `cmake --install` puts where, and the packages CPack makes of it.
#
#   Linux and other POSIX systems, in the GNU layout:
#     bin/ccomments
#     share/man/man1/ccomments.1
#     share/doc/ccomments/README.md, LICENSE, CHANGELOG.md
#   packaged as a Debian package and a .tar.gz.
#
#   Windows, one flat folder (nothing to set up: unzip and run):
#     ccomments.exe
#     README.txt, LICENSE.txt, CHANGELOG.txt (CR LF line ends, for Notepad)
#     ccomments.html (the manual, rendered with mandoc)
#   packaged as ccomments-<version>-win32.zip or -win64.zip.
#
# Packages are reproducible: every time in them is SOURCE_DATE_EPOCH, which
# defaults to the time of the last commit (see cpack_project_config.cmake).

include(GNUInstallDirs)

# Installed folders get the usual modes whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    install(TARGETS ccomments RUNTIME DESTINATION .)

    foreach(text README.md LICENSE CHANGELOG.md)
        cmake_path(GET text STEM stem)
        file(READ ${PROJECT_SOURCE_DIR}/${text} content)
        string(REPLACE "\n" "\r\n" content "${content}")
        file(WRITE ${PROJECT_BINARY_DIR}/windows/${stem}.txt "${content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${text})
        install(FILES ${PROJECT_BINARY_DIR}/windows/${stem}.txt DESTINATION .)
    endforeach()

    # The manual as HTML, as Windows has no man. Its footer names the program
    # rather than the operating system of the build.
    find_program(CCOMMENTS_MANDOC mandoc)
    if(CCOMMENTS_MANDOC)
        add_custom_command(OUTPUT ccomments.html
            COMMAND sh -c "\"$0\" -T html -I os=\"$1\" \"$2\" > ccomments.html"
                ${CCOMMENTS_MANDOC} "ccomments ${PROJECT_VERSION}" ${PROJECT_SOURCE_DIR}/doc/ccomments.1
            DEPENDS ${PROJECT_SOURCE_DIR}/doc/ccomments.1
            COMMENT "Rendering the manual as HTML"
            VERBATIM)
        add_custom_target(html_manual ALL DEPENDS ccomments.html)
        install(FILES ${PROJECT_BINARY_DIR}/ccomments.html DESTINATION .)
    else()
        message(WARNING "mandoc not found (Debian: apt-get install mandoc): "
            "the Windows package will have no manual")
    endif()
else()
    install(TARGETS ccomments RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES doc/ccomments.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The packages. `cpack` in a build folder, or the package* workflow presets.
set(CCOMMENTS_MAINTAINER "The ccomments authors <ccomments@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_VENDOR "The ccomments authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows this as it stands: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
ccomments reads C or C++ source on standard input and writes its comments,
and nothing else, to standard output: exact to the byte, never confused by
comment markers inside string or character literals, with the trigraphs of
ISO C, in one pass and constant memory, at close to the speed of cat.

Use it to spell-check or translate comments, pull licence headers, audit a
code base before publishing it, or collect comments from large source trees.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CCOMMENTS_MAINTAINER}")
# The static program needs nothing; a dynamic one needs what dpkg-shlibdeps
# finds.
if(NOT CCOMMENTS_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Read by the scripts below when CPack runs.
set(CPACK_CCOMMENTS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CCOMMENTS_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_CCOMMENTS_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_CCOMMENTS_STATIC ${CCOMMENTS_STATIC})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/normalize_archives.cmake)

include(CPack)
