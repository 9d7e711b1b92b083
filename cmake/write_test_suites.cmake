# Writes the CTest file of one test program's suites (see test_suites.cmake):
#   cmake -D program=P -D emulator=E -D output=F -P write_test_suites.cmake
# `emulator` is empty for a native build, else its list with | between the
# items.

string(REPLACE "|" ";" emulator "${emulator}")
execute_process(
    COMMAND ${emulator} ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status
    TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${listing}")
endif()

set(launcher "")
foreach(part IN LISTS emulator ITEMS "${program}")
    string(APPEND launcher "[==[${part}]==] ")
endforeach()

# A suite's line starts at the first column and ends in a dot, perhaps
# followed by a comment on its type parameter; its cases are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite ${CMAKE_MATCH_1})
        string(APPEND tests
            "add_test([==[${suite}]==] ${launcher}[==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n")
    endif()
endforeach()
if(tests STREQUAL "")
    message(FATAL_ERROR "${program} lists no test suite")
endif()
file(WRITE ${output} "${tests}")
