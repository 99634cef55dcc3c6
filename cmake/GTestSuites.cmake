# Read by CTest before it runs the tests: registers a GoogleTest program's tests, one CTest test
# per group of up to GROUP suites (named <program>.<first suite> and, for more, +<how many more>),
# so that the suites of a group share one process start: a window test program under the
# sanitizers takes a couple of seconds of CPU just to start, map its libraries and check its memory
# for leaks at the end. A suite named in ALONE runs each case in a process of its own. Each case's
# result stays reported by name: in the test's output and in a JUnit file per test under RESULTS.
# With SHUFFLED one more test, <program>.shuffled (labelled shuffled too), runs every case but
# those of ALONE once more in one process, in an order drawn afresh at each run: a case that leans
# on what another left behind fails there. GoogleTest prints the order's seed at the start of the
# output; GTEST_RANDOM_SEED=<seed> in the environment draws that order again. A program with more
# than SHUFFLE_CASES such cases (default 100) is shuffled in as many shards as that takes
# (<program>.shuffled.<n>of<shards>, GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX, which the
# test's environment names), so that one long process does not hold the end of a run on two cores.
# The shuffled tests are given a cost by their number of cases, so CTest starts them first.
# The program is listed again only when it or this file changed.
cmake_policy(VERSION 3.25)
function(dz_gtest_suites)
  cmake_parse_arguments(ARG "SHUFFLED" "PROGRAM;NAME;LIST;RESULTS;DIRECTORY;GROUP;SHUFFLE_CASES" "ALONE;ENVIRONMENT"
                        ${ARGN})
  if(NOT EXISTS "${ARG_PROGRAM}")
    add_test(${ARG_NAME}_NOT_BUILT ${ARG_NAME}_NOT_BUILT)
    return()
  endif()
  if(NOT ARG_GROUP)
    set(ARG_GROUP 8)
  endif()
  if(NOT ARG_SHUFFLE_CASES)
    set(ARG_SHUFFLE_CASES 100)
  endif()
  if(NOT EXISTS "${ARG_LIST}" OR "${ARG_PROGRAM}" IS_NEWER_THAN "${ARG_LIST}"
     OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${ARG_LIST}")
    foreach(assignment IN LISTS ARG_ENVIRONMENT)
      string(REGEX MATCH "^([^=]+)=(.*)$" matched "${assignment}")
      set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    endforeach()
    execute_process(COMMAND "${ARG_PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${ARG_DIRECTORY}"
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 600)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${ARG_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
    endif()
    # Only the names matter; the printed parameters after '#' may hold CMake's list characters.
    string(REGEX REPLACE "[][;]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(script "")
    set(suite "")
    set(cases "")
    set(group "")
    set(shuffled_cases 0)
    # One test for the suites gathered so far.
    macro(_dz_flush_group)
      if(group)
        list(GET group 0 first)
        list(LENGTH group count)
        set(test_name "${ARG_NAME}.${first}")
        if(count GREATER 1)
          math(EXPR more "${count} - 1")
          string(APPEND test_name "+${more}")
        endif()
        list(TRANSFORM group APPEND ".*")
        string(REPLACE ";" ":" filter "${group}")
        string(REPLACE "/" "_" file_name "${first}")
        string(APPEND script
          "add_test([==[${test_name}]==] [==[${ARG_PROGRAM}]==] "
          "[==[--gtest_filter=${filter}]==] "
          "[==[--gtest_output=xml:${ARG_RESULTS}/${ARG_NAME}.${file_name}.xml]==])\n"
          "set_tests_properties([==[${test_name}]==] PROPERTIES "
          "LABELS [==[${ARG_NAME}]==] WORKING_DIRECTORY [==[${ARG_DIRECTORY}]==] "
          "ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n")
        set(group "")
      endif()
    endmacro()
    macro(_dz_flush_suite)
      if(suite AND cases AND NOT suite MATCHES "(^|/)DISABLED_")
        if(suite IN_LIST ARG_ALONE)
          foreach(case IN LISTS cases)
            string(REPLACE "/" "_" file_name "${suite}")
            string(REPLACE "/" "_" case_file "${case}")
            string(APPEND script
              "add_test([==[${ARG_NAME}.${suite}.${case}]==] [==[${ARG_PROGRAM}]==] "
              "[==[--gtest_filter=${suite}.${case}]==] "
              "[==[--gtest_output=xml:${ARG_RESULTS}/${ARG_NAME}.${file_name}.${case_file}.xml]==])\n"
              "set_tests_properties([==[${ARG_NAME}.${suite}.${case}]==] PROPERTIES "
              "LABELS [==[${ARG_NAME}]==] WORKING_DIRECTORY [==[${ARG_DIRECTORY}]==] "
              "ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n")
          endforeach()
        else()
          list(LENGTH cases suite_cases)
          math(EXPR shuffled_cases "${shuffled_cases} + ${suite_cases}")
          list(APPEND group "${suite}")
          list(LENGTH group count)
          if(count EQUAL ARG_GROUP)
            _dz_flush_group()
          endif()
        endif()
      endif()
    endmacro()
    foreach(line IN LISTS lines)
      string(REGEX REPLACE " *#.*$" "" line "${line}")
      if(line MATCHES "^([^ ].*)\\.$")
        set(next_suite "${CMAKE_MATCH_1}")
        _dz_flush_suite()
        set(suite "${next_suite}")
        set(cases "")
      elseif(line MATCHES "^  +([^ ]+)$")
        set(case "${CMAKE_MATCH_1}")
        if(NOT case MATCHES "^DISABLED_")
          list(APPEND cases "${case}")
        endif()
      endif()
    endforeach()
    _dz_flush_suite()
    _dz_flush_group()
    if(ARG_SHUFFLED)
      set(filter "")
      if(ARG_ALONE)
        set(alone ${ARG_ALONE})
        list(TRANSFORM alone APPEND ".*")
        string(REPLACE ";" ":" filter "${alone}")
        set(filter "[==[--gtest_filter=-${filter}]==] ")
      endif()
      math(EXPR shards "(${shuffled_cases} + ${ARG_SHUFFLE_CASES} - 1) / ${ARG_SHUFFLE_CASES}")
      if(shards LESS 1)
        set(shards 1)
      endif()
      math(EXPR cost "(${shuffled_cases} + ${shards} - 1) / ${shards}")
      math(EXPR last "${shards} - 1")
      foreach(index RANGE ${last})
        set(test_name "${ARG_NAME}.shuffled")
        set(environment "${ARG_ENVIRONMENT}")
        if(shards GREATER 1)
          math(EXPR number "${index} + 1")
          string(APPEND test_name ".${number}of${shards}")
          list(APPEND environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
        endif()
        string(APPEND script
          "add_test([==[${test_name}]==] [==[${ARG_PROGRAM}]==] [==[--gtest_shuffle]==] ${filter}"
          "[==[--gtest_output=xml:${ARG_RESULTS}/${test_name}.xml]==])\n"
          "set_tests_properties([==[${test_name}]==] PROPERTIES "
          "LABELS [==[${ARG_NAME};shuffled]==] WORKING_DIRECTORY [==[${ARG_DIRECTORY}]==] "
          "COST ${cost} ENVIRONMENT [==[${environment}]==])\n")
      endforeach()
    endif()
    file(WRITE "${ARG_LIST}" "${script}")
  endif()
  include("${ARG_LIST}")
endfunction()
