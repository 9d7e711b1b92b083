# Included by CPack before it makes each kind of package. Unless the
# environment sets SOURCE_DATE_EPOCH, sets it to the time of the last commit,
# so that every time in the packages (archive members, the Debian changelogs)
# is that one and two builds of one commit give the same bytes. Outside a git
# checkout the times are those of the build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND git -C ${CPACK_CCOMMENTS_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status
        ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
endif()

# Each Debian package's description opens with a summary of its own (see
# packaging.cmake); CPack would put the project's summary above both.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()
