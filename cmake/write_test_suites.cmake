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
set(suites "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite ${CMAKE_MATCH_1})
        list(APPEND suites ${suite})
        set(cases_of_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
        math(EXPR cases_of_${suite} "${cases_of_${suite}} + 1")
    endif()
endforeach()
if(suites STREQUAL "")
    message(FATAL_ERROR "${program} lists no test suite")
endif()

# A suite of many cases runs in shards (GoogleTest's own GTEST_SHARD_INDEX),
# so that the table-driven ones, slow under the sanitizers, share the cores.
set(cases_per_shard 300)
set(tests "")
foreach(suite IN LISTS suites)
    math(EXPR shards "(${cases_of_${suite}} + ${cases_per_shard} - 1) / ${cases_per_shard}")
    set(command "${launcher}[==[--gtest_filter=${suite}.*]==] --gtest_brief=1")
    if(shards LESS_EQUAL 1)
        string(APPEND tests "add_test([==[${suite}]==] ${command})\n")
        continue()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(name "${suite}[${number}/${shards}]")
        string(APPEND tests
            "add_test([==[${name}]==] ${command})\n"
            "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT "
            "[==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
    endforeach()
endforeach()
file(WRITE ${output} "${tests}")
