# Run by CPack after it has installed the files to package and before it makes
# the package. The Debian package gets what Debian policy asks of a package
# and the other packages do without: the manual compressed, and a copyright
# file and a changelog in Debian's formats. Times come from SOURCE_DATE_EPOCH
# (see cpack_project_config.cmake); gzip -n stores no name and no time.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc_dir ${root}/${CPACK_CCOMMENTS_DOC_DIR})

function(compress file)
    execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

compress(${root}/${CPACK_CCOMMENTS_MAN_DIR}/man1/ccomments.1)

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
file(WRITE ${doc_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${copyright_holders}
License: Expat
${license_text}")

# A native package's changelog: one entry for this version; the project's own
# history is CHANGELOG.md beside it.
string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc_dir}/changelog
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}; see CHANGELOG.md for what it holds.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${release_date}
")
compress(${doc_dir}/changelog)

# Debian asks for dynamic linking so that a fixed library mends every
# program; this one is static on purpose (one file that needs nothing and
# starts fast), as the lintian description of the tag allows for.
if(CPACK_CCOMMENTS_STATIC)
    file(WRITE ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}
"# Static on purpose: one file that needs nothing and starts fast.
${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/ccomments]
")
endif()
