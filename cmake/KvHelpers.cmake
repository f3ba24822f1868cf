# kv_subsystem(NAME [DEPS ...] [WIDGET_DEPS ...])
#
# One library per subsystem folder. Sources are found by glob so that adding a
# file needs no edit here: every .cpp below the folder goes into kv_NAME, except
# those under a widgets/ folder, which go into kv_NAME_widgets (the only targets
# that link QtWidgets). A folder without sources yet gives an interface library.
function(kv_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;WIDGET_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(core_sources "")
  set(widget_sources "")
  foreach(f ${all_sources})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    if(rel MATCHES "(^|/)widgets/")
      list(APPEND widget_sources ${f})
    else()
      list(APPEND core_sources ${f})
    endif()
  endforeach()

  _kv_library(kv_${name} "${core_sources}" "${ARG_DEPS}" OFF)
  _kv_library(kv_${name}_widgets "${widget_sources}" "kv_${name};Qt6::Widgets;${ARG_WIDGET_DEPS}" ON)
endfunction()

function(_kv_library target sources deps automoc)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    kv_unity_exclusions("${cpp}")
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${deps})
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()

# kv_test_dir(NAME LIBS...): every *_test.cpp below the current folder becomes
# part of one GoogleTest program, kv_NAME_tests. Files ending in _main.cpp are
# the main sources of helper programs that the folder builds itself.
function(kv_test_dir name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  # The tests' own helpers come from kv_test_support, not a second copy.
  if(TARGET kv_test_support)
    get_target_property(support_sources kv_test_support SOURCES)
    list(REMOVE_ITEM sources ${support_sources})
  endif()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "_test\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  kv_unity_exclusions("${sources}")
  add_executable(kv_${name}_tests ${sources})
  target_link_libraries(kv_${name}_tests PRIVATE ${ARGN} kv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(kv_${name}_tests PROPERTIES AUTOMOC ON)
  # One ctest test per suite, listed from the program each time it is linked
  # (cmake/KvSuiteTests.cmake). Browser checks take turns on one lock shared
  # by every test process, so a suite may wait several minutes before its own
  # work starts.
  _kv_browser_suites(browser "${cpp}")
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/kv_${name}_suites.cmake)
  add_custom_command(TARGET kv_${name}_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:kv_${name}_tests> -D PREFIX=${name}.
      -D OUT=${suites_file} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=1200 -D BROWSER=${browser}
      -P ${PROJECT_SOURCE_DIR}/cmake/KvSuiteTests.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/kv_${name}_suites_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(kv_${name}_tests_NOT_BUILT kv_${name}_tests_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The suites of the files whose tests drive the browser (tests/support/
# swf_oracles.h), found in the sources when the build is configured, joined
# with commas.
function(_kv_browser_suites out sources)
  set(suites "")
  foreach(f ${sources})
    file(READ ${f} text)
    if(text MATCHES "(playSwf|playSwfTyping|playPage|runWebScript) *\\(")
      string(REGEX MATCHALL "TEST(_F|_P)? *\\( *[A-Za-z0-9_]+" found "${text}")
      foreach(m ${found})
        string(REGEX REPLACE "^TEST(_F|_P)? *\\( *" "" suite "${m}")
        list(APPEND suites ${suite})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites "," joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# kv_unity_exclusions(SOURCES): the sources that the unity build compiles on
# their own, each for a reason of its own:
# - Xlib's headers (directly or through tests/capture/x_drawing_client.h)
#   define macros such as None, Bool, Status and Always, which would break or
#   change the sources after it in its batch.
function(kv_unity_exclusions sources)
  foreach(f ${sources})
    file(READ ${f} text)
    if(text MATCHES "#include <X11/|x_drawing_client\\.h\"")
      set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
