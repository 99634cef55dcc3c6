# Read by CTest before it runs the tests: registers a GoogleTest program's tests, one CTest test per
# suite, so that a suite's cases share one process start (a window test program under the
# sanitizers takes a couple of seconds just to start). A suite named in ALONE runs each case in a
# process of its own. Each case's result stays reported by name: in the test's output and in a
# JUnit file per suite under RESULTS. The program is listed again only when it was rebuilt.
cmake_policy(VERSION 3.25)
function(dz_gtest_suites)
  cmake_parse_arguments(ARG "" "PROGRAM;NAME;LIST;RESULTS;DIRECTORY" "ALONE;ENVIRONMENT" ${ARGN})
  if(NOT EXISTS "${ARG_PROGRAM}")
    add_test(${ARG_NAME}_NOT_BUILT ${ARG_NAME}_NOT_BUILT)
    return()
  endif()
  if(NOT EXISTS "${ARG_LIST}" OR "${ARG_PROGRAM}" IS_NEWER_THAN "${ARG_LIST}")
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
    macro(_dz_flush_suite)
      if(suite AND cases AND NOT suite MATCHES "(^|/)DISABLED_")
        string(REPLACE "/" "_" file_name "${suite}")
        if(suite IN_LIST ARG_ALONE)
          foreach(case IN LISTS cases)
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
          string(APPEND script
            "add_test([==[${ARG_NAME}.${suite}]==] [==[${ARG_PROGRAM}]==] "
            "[==[--gtest_filter=${suite}.*]==] "
            "[==[--gtest_output=xml:${ARG_RESULTS}/${ARG_NAME}.${file_name}.xml]==])\n"
            "set_tests_properties([==[${ARG_NAME}.${suite}]==] PROPERTIES "
            "LABELS [==[${ARG_NAME}]==] WORKING_DIRECTORY [==[${ARG_DIRECTORY}]==] "
            "ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n")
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
    file(WRITE "${ARG_LIST}" "${script}")
  endif()
  include("${ARG_LIST}")
endfunction()
