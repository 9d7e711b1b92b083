# What `cmake --install` puts in place for programs that use the library
# (component "library", the Debian package libccomments-dev), in the GNU
# layout under the install prefix:
#   include/ccomments/ccomments.hpp, file_names.hpp, apply_edits.hpp
#   lib/libccomments.a
#   lib/cmake/ccomments/       find_package(ccomments CONFIG) gives
#                              ccomments::ccomments; the version file accepts
#                              a request for the same major version
#   lib/pkgconfig/ccomments.pc pkg-config --cflags --libs ccomments
# (lib/ is CMAKE_INSTALL_LIBDIR: lib/x86_64-linux-gnu for /usr on Debian.)
# Not on Windows, whose package is the program alone in a flat folder.

if(WIN32)
    return()
endif()

include(CMakePackageConfigHelpers)

set(ccomments_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ccomments)

install(TARGETS ccomments_library EXPORT ccomments_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(DIRECTORY include/ccomments DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)

install(EXPORT ccomments_targets
    NAMESPACE ccomments::
    FILE ccomments-targets.cmake
    DESTINATION ${ccomments_package_dir}
    COMPONENT library)
configure_package_config_file(cmake/ccomments-config.cmake.in ccomments-config.cmake
    INSTALL_DESTINATION ${ccomments_package_dir})
write_basic_package_version_file(ccomments-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/ccomments-config.cmake
    ${PROJECT_BINARY_DIR}/ccomments-config-version.cmake
    DESTINATION ${ccomments_package_dir}
    COMPONENT library)

# The pkg-config file finds the prefix from where it stands, so that the tree
# can be installed with --prefix or moved, as the CMake package can. The
# Debian package, whose prefix never moves, names it: /usr (see
# debian_files.cmake), so that the flags name /usr/include and the libdir.
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pkgconfig_to_prefix /${pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
configure_file(cmake/ccomments.pc.in ccomments.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ccomments.pc DESTINATION ${pkgconfig_dir} COMPONENT library)
set(CPACK_CCOMMENTS_PKGCONFIG_FILE ${pkgconfig_dir}/ccomments.pc)
