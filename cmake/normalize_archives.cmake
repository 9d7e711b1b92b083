# Run by CPack after it has made the packages: rewrites each one so that two
# builds of one commit give the same bytes, whatever the file system and the
# user of the build (normalize_archive.py says what CPack leaves to them).
find_program(python NAMES python3 python)
if(NOT python)
    message(WARNING "python3 not found: the packages are not reproducible")
    return()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP now "%s" UTC)
    set(ENV{SOURCE_DATE_EPOCH} ${now})
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.(tar\\.gz|zip|deb)$")
        execute_process(
            COMMAND ${python} ${CMAKE_CURRENT_LIST_DIR}/normalize_archive.py ${package} $ENV{SOURCE_DATE_EPOCH}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
