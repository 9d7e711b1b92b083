# One CTest test per GoogleTest suite, where gtest_discover_tests would make
# one per case: the table-driven suites have thousands of cases, and a
# process per case made the test run minutes long and thousands of lines
# loud. A suite runs as one process with --gtest_filter='Suite.*' and
# --gtest_brief=1, which prints only the failures; one case still runs alone
# through the test program's own --gtest_filter.
#
# The suites are listed after each build of the test program, by running it
# with --gtest_list_tests (through the emulator in a cross build), as
# gtest_discover_tests lists the cases.

set(ccomments_write_test_suites ${CMAKE_CURRENT_LIST_DIR}/write_test_suites.cmake)

function(add_test_suites target)
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    # The emulator is a list (a program and its options); it crosses the
    # command line as one argument.
    string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -D "program=$<TARGET_FILE:${target}>"
            -D "emulator=${emulator}"
            -D "output=${suites_file}"
            -P ${ccomments_write_test_suites}
        BYPRODUCTS ${suites_file}
        VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites_file})
endfunction()
