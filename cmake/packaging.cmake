# What `cmake --install` puts where, and the packages CPack makes of it.
#
#   Linux and other POSIX systems, in the GNU layout (component "program";
#   the library's files, component "library", are in cmake/library.cmake):
#     bin/ccomments
#     share/man/man1/ccomments.1
#     share/doc/ccomments/README.md, LICENSE, CHANGELOG.md
#   packaged as two Debian packages, ccomments (the program) and
#   libccomments-dev (the library), and one .tar.gz of both,
#   ccomments-<version>-linux-<processor>.tar.gz.
#
#   Windows, one flat folder (nothing to set up: unzip and run):
#     ccomments.exe
#     README.txt (doc/README-windows.txt), LICENSE.txt, CHANGELOG.txt (CR LF
#     line ends, for Notepad)
#     ccomments.html (the manual, rendered with mandoc)
#   packaged as ccomments-<version>-win32.zip or -win64.zip.
#
# Packages are reproducible: every time in them is SOURCE_DATE_EPOCH, which
# defaults to the time of the last commit (see cpack_project_config.cmake).

include(GNUInstallDirs)

# Installed folders get the usual modes whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual as installed: its footer (.Os, empty in doc/ccomments.1) names
# the program and its version, which only project() writes down; left empty,
# it would name the system the manual is read on.
set(manual ${PROJECT_BINARY_DIR}/manual/ccomments.1)
file(READ ${PROJECT_SOURCE_DIR}/doc/ccomments.1 manual_text)
string(REGEX REPLACE "\n\\.Os\n" "\n.Os ${PROJECT_NAME} ${PROJECT_VERSION}\n" manual_text "${manual_text}")
if(NOT manual_text MATCHES "\n\\.Os ${PROJECT_NAME} ")
    message(FATAL_ERROR "doc/ccomments.1 has no empty .Os line for the build to fill in")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/ccomments.1)
# Replaced only when it changes, so that configuring again renders nothing
# again.
file(WRITE ${manual}.new "${manual_text}")
file(COPY_FILE ${manual}.new ${manual} ONLY_IF_DIFFERENT)

if(WIN32)
    install(TARGETS ccomments RUNTIME DESTINATION . COMPONENT program)

    # A text file of the project in the zip as NAME.txt, with CR LF line
    # ends.
    function(install_windows_text source name)
        file(READ ${PROJECT_SOURCE_DIR}/${source} content)
        string(REPLACE "\n" "\r\n" content "${content}")
        file(WRITE ${PROJECT_BINARY_DIR}/windows/${name}.txt "${content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
        install(FILES ${PROJECT_BINARY_DIR}/windows/${name}.txt DESTINATION . COMPONENT program)
    endfunction()
    # README.md is for Linux users and contributors, in Markdown; Windows
    # users get a README of their own.
    install_windows_text(doc/README-windows.txt README)
    install_windows_text(LICENSE LICENSE)
    install_windows_text(CHANGELOG.md CHANGELOG)

    # The manual as HTML, as Windows has no man.
    find_program(CCOMMENTS_MANDOC mandoc)
    if(CCOMMENTS_MANDOC)
        add_custom_command(OUTPUT ccomments.html
            COMMAND sh -c "\"$0\" -T html \"$1\" > ccomments.html" ${CCOMMENTS_MANDOC} ${manual}
            DEPENDS ${manual}
            COMMENT "Rendering the manual as HTML"
            VERBATIM)
        add_custom_target(html_manual ALL DEPENDS ccomments.html)
        install(FILES ${PROJECT_BINARY_DIR}/ccomments.html DESTINATION . COMPONENT program)
    elseif(CCOMMENTS_HTML_MANUAL STREQUAL "REQUIRED")
        # The zip presets: a zip without its manual is never made.
        message(FATAL_ERROR "mandoc not found (Debian: apt-get install mandoc): "
            "the Windows package needs it for its manual")
    else()
        message(WARNING "mandoc not found (Debian: apt-get install mandoc): "
            "the Windows package will have no manual")
    endif()
else()
    install(TARGETS ccomments RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
endif()

# The packages. `cpack` in a build folder, or the package* workflow presets.
set(CCOMMENTS_MAINTAINER "The ccomments authors <ccomments@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_VENDOR "The ccomments authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB TGZ)
    # The .tar.gz names the system and the processor it is for
    # (ccomments-1.1.0-linux-x86_64.tar.gz), those of the target in a cross
    # build. The Windows zips keep CPack's win32 and win64.
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()

# Two Debian packages, split as Debian splits a library from its users:
# ccomments, the program with its manual and documents, and libccomments-dev,
# what a program that uses the library builds with. The .tar.gz holds both.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CCOMMENTS_MAINTAINER}")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ccomments)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION devel)
# Each description is its summary line, then lines of at most 80 columns that
# Debian shows as they stand.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${PROJECT_DESCRIPTION}
ccomments reads C or C++ source (standard input, files, lists of files and
whole trees) and writes its comments, and nothing else, to standard output:
exact to the byte, never confused by comment markers inside string or
character literals, by the classic rules or those of a C or C++ standard as
a compiler lexes them, in one pass, at close to the speed of cat. It can
write each comment's place (file:line:column:), JSON Lines, or the source
with its comments blanked.

Use it to spell-check or translate comments, pull licence headers, audit a
code base before publishing it, or collect comments from large source trees.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libccomments-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "C++ library that finds the comments of C and C++ source
The scanner of the ccomments program as a static C++20 library: it reports
each comment's kind (block or line), byte offset, line and column, and bytes,
from a whole buffer or from input fed in chunks of any size, in constant
memory, by the same rules as the program and at the same speed.

This package holds the header, the static library libccomments.a, a CMake
package (find_package(ccomments)) and a pkg-config file.")

# The static program needs nothing; a dynamic one needs what dpkg-shlibdeps
# finds.
if(NOT CCOMMENTS_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Read by the scripts below when CPack runs.
set(CPACK_CCOMMENTS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CCOMMENTS_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR})
set(CPACK_CCOMMENTS_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_CCOMMENTS_STATIC ${CCOMMENTS_STATIC})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/normalize_archives.cmake)

include(CPack)
