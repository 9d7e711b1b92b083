# Run by CPack after it has installed the files to package and before it makes
# the packages. The Debian packages get what Debian policy asks of a package
# and the other packages do without: a copyright file and a changelog in
# Debian's formats in each package, the manual compressed, and a pkg-config
# file that names the prefix the package installs to. Times come from
# SOURCE_DATE_EPOCH (see cpack_project_config.cmake); gzip -n stores no name
# and no time.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

function(compress file)
    execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The licence in Debian's machine-readable copyright format, where MIT is
# called Expat: the holders from its copyright line, then the text after that
# line, each line indented, each empty line a lone ".".
file(READ ${CPACK_RESOURCE_FILE_LICENSE} license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license_text}")
set(copyright_holders "${CMAKE_MATCH_1}")
string(FIND "${license_text}" "Permission" start)
string(SUBSTRING "${license_text}" ${start} -1 license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "([^\n]*)\n" " \\1\n" license_text "${license_text}")
set(copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${copyright_holders}
License: Expat
${license_text}")

# A native package's changelog: one entry for this version; the project's own
# history is CHANGELOG.md in the ccomments package.
string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}; see CHANGELOG.md for what it holds.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${release_date}
")

# Each package's files are staged in a folder of their own, named after the
# component.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
    set(doc_dir ${root}/${CPACK_CCOMMENTS_DATA_DIR}/doc/${package})
    file(WRITE ${doc_dir}/copyright "${copyright}")
    file(WRITE ${doc_dir}/changelog "${changelog}")
    compress(${doc_dir}/changelog)
    set(${component}_root ${root})
endforeach()

compress(${program_root}/${CPACK_CCOMMENTS_MAN_DIR}/man1/ccomments.1)

# Debian asks for dynamic linking so that a fixed library mends every
# program; this one is static on purpose (one file that needs nothing and
# starts fast), as the lintian description of the tag allows for.
if(CPACK_CCOMMENTS_STATIC)
    file(WRITE ${program_root}/${CPACK_CCOMMENTS_DATA_DIR}/lintian/overrides/${CPACK_DEBIAN_PROGRAM_PACKAGE_NAME}
"# Static on purpose: one file that needs nothing and starts fast.
${CPACK_DEBIAN_PROGRAM_PACKAGE_NAME}: statically-linked-binary [usr/bin/ccomments]
")
endif()

# The installed pkg-config file finds its prefix from where it stands, which
# gives flags such as -I/usr/lib/x86_64-linux-gnu/pkgconfig/../../../include;
# the package's prefix is fixed, so it names it.
set(pc_file ${library_root}/${CPACK_CCOMMENTS_PKGCONFIG_FILE})
file(READ ${pc_file} pc_text)
string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${CPACK_PACKAGING_INSTALL_PREFIX}" pc_text "${pc_text}")
file(WRITE ${pc_file} "${pc_text}")
