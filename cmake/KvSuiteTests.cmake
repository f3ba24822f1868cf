# Run in script mode after a test program is linked: lists its tests and
# writes OUT, a ctest file with one test per suite (PREFIX + suite name) that
# runs the suite's tests in one process. Most tests take a fraction of a
# second, much less than the start of a sanitized test program, so a process
# per test would spend most of the run starting processes.
#
#   EXE       the test program
#   PREFIX    put before each suite's name ("shell.")
#   OUT       the ctest file to write
#   WORKDIR   the folder the tests run in
#   TIMEOUT   seconds a suite may take
#   BROWSER   suites that drive the browser, separated by commas: they share
#             one resource lock and start first (they form one long chain)
cmake_minimum_required(VERSION 3.25)

foreach(var EXE PREFIX OUT WORKDIR TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "KvSuiteTests.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" browser_suites "${BROWSER}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in a dot, maybe
  # followed by a comment naming its type parameter; tests are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${PREFIX}${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${TIMEOUT})\n")
    # Parameterised suites are listed as Instance/Suite.
    string(REGEX REPLACE "^.*/" "" plain "${suite}")
    if(plain IN_LIST browser_suites)
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES RESOURCE_LOCK kv_browser COST 1000)\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
