# Helpers that give every target the same shape:
#   nst_library(NAME [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE_DIRS ...])
#   nst_program(NAME SOURCES ... [LIBS ...])          a deliverable or stand-in program in bin/
#   nst_tool(NAME SOURCES ... [LIBS ...])             a test helper program in tests/
#   nst_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [DEPENDS programs the tests run]
#            [ALONE suites or Suite.Test names that need a process of their own])
#   nst_test_needs(NAME TARGETS...)                   more programs a test binary's tests start
# Test binaries link nst_testmain, which sets the sanitizer defaults (exit code 86) and the test
# environment; children started through the process runner get the same options explicitly.
include(CMakeParseArguments)

# Under the sanitizers every program and test helper ends with 86 on a report, whoever starts it.
if(NST_PROFILE STREQUAL "check")
  add_library(nst_sanitizer_defaults OBJECT
              ${CMAKE_CURRENT_LIST_DIR}/../platform/process/sanitizerdefaults.cpp
              ${CMAKE_CURRENT_LIST_DIR}/../platform/process/leakscanpages.cpp)
  target_include_directories(nst_sanitizer_defaults PRIVATE ${CMAKE_SOURCE_DIR})
  set(NST_PROGRAM_DEFAULTS nst_sanitizer_defaults)
endif()

function(_nst_common target opt)
  target_compile_options(${target} PRIVATE ${opt})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  # Unity build: a target's sources compile in batches of NST_UNITY_BATCH_SIZE, so that the
  # headers they share are parsed once a batch. File-local names must therefore be unique in the
  # target (README, "Unity builds").
  if(NST_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                               UNITY_BUILD_BATCH_SIZE ${NST_UNITY_BATCH_SIZE})
    # A batch includes its sources like headers: GCC then takes a test fixture of an anonymous
    # namespace, used as a base, for a header's type and warns.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(nst_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
    target_compile_definitions(${name} PRIVATE NST_BUILDING_SHARED)
    # clang links the sanitizer runtimes into executables only: the fuzz build's shared libraries
    # leave those symbols to the program.
    if(NOT NST_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  _nst_common(${name} "${NST_PRODUCT_OPT}")
  if(A_INCLUDE_DIRS)
    target_include_directories(${name} PUBLIC ${A_INCLUDE_DIRS})
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY NST_LIBRARIES ${name})
endfunction()

function(nst_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _nst_common(${name} "${NST_PRODUCT_OPT}")
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${NST_PROGRAM_DEFAULTS})
  # The tests start the programs thousands of times: in the sanitizer build a program linked at a
  # fixed address skips a third of its start-up (its metadata's relocations); releases stay PIE.
  if(NST_PROFILE STREQUAL "check")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  set_property(GLOBAL APPEND PROPERTY NST_PROGRAMS ${name})
endfunction()

function(nst_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _nst_common(${name} "${NST_TEST_OPT}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NST_TEST_OUTPUT_DIRECTORY})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${NST_PROGRAM_DEFAULTS})
  target_link_options(${name} PRIVATE -no-pie)
endfunction()

# GoogleTest's header, compiled once for all test binaries (the standard headers too made the
# precompiled header larger and slower to load than it saved). Qt's targets ask for -fPIC, and a
# precompiled header serves only code built with the same setting, so every test source gets it.
function(_nst_test_pch)
  if(NOT TARGET nst_testpch)
    add_executable(nst_testpch ${CMAKE_SOURCE_DIR}/testsupport/testpch.cpp)
    _nst_common(nst_testpch "${NST_TEST_OPT};-fPIC")
    set_target_properties(nst_testpch PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                 ${NST_TEST_OUTPUT_DIRECTORY})
    target_link_libraries(nst_testpch PRIVATE GTest::gtest)
    target_link_options(nst_testpch PRIVATE -no-pie)
    target_precompile_headers(nst_testpch PRIVATE <gtest/gtest.h>)
  endif()
endfunction()

# The ctest entry of each test that runs in a group reports its verdict (testverdict.cpp). ctest
# starts one per test: a static program without the sanitizers starts at a fraction of their cost.
function(_nst_test_verdict)
  if(NOT TARGET nst_test_verdict)
    add_executable(nst_test_verdict ${CMAKE_SOURCE_DIR}/testsupport/testverdict.cpp)
    set_target_properties(nst_test_verdict PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${NST_TEST_OUTPUT_DIRECTORY} POSITION_INDEPENDENT_CODE OFF
      COMPILE_OPTIONS "-O2;-Wall;-Wextra" LINK_OPTIONS "-static")
  endif()
endfunction()

# The tests of a binary are listed when it is linked and again before a run when the binary, the
# cost table or the discovery changed since (NstTestDiscover.cmake):
# small suites share a process, and each test still has its own ctest entry with its verdict.
# A test that needs a process of its own (it changes the process's environment or working folder
# for good, exits, or leaves state behind that no reset clears) is named in ALONE.
function(_nst_discover_tests name timeout labels alone)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(tests_file "${base}_tests.cmake")
  set(discover_file "${base}_discover.cmake")
  set(script "${CMAKE_SOURCE_DIR}/cmake/NstTestDiscover.cmake")
  set(costs "${CMAKE_SOURCE_DIR}/cmake/test-costs.txt")
  string(CONCAT discover
    "if(EXISTS \"$<TARGET_FILE:${name}>\" AND (NOT EXISTS \"${tests_file}\" OR\n"
    "   NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\" OR\n"
    "   NOT \"${tests_file}\" IS_NEWER_THAN \"${script}\" OR\n"
    "   NOT \"${tests_file}\" IS_NEWER_THAN \"${costs}\" OR\n"
    "   NOT \"${tests_file}\" IS_NEWER_THAN \"${discover_file}\"))\n"
    "  include(\"${script}\")\n"
    "  nst_discover_tests([==[$<TARGET_FILE:${name}>]==] ${name} [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "    [==[${CMAKE_BINARY_DIR}/testgroups/${name}]==] [==[${CMAKE_SOURCE_DIR}/cmake]==] ${timeout}\n"
    "    [==[${labels}]==] [==[${alone}]==] [==[${tests_file}]==] [==[${costs}]==]\n"
    "    [==[$<TARGET_FILE:nst_test_verdict>]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${discover_file}" CONTENT "${discover}")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${name}>\")\n"
    "  include(\"${discover_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  # ctest reads the test files one after another before it starts a test; listed when the binary
  # is linked, they are read in the build's parallel jobs instead. A listing that fails here is
  # left to ctest, which then fails the run as it always did.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNST_DISCOVER_AT_BUILD=ON -P "${discover_file}" VERBATIM)
endfunction()

# The programs and libraries a binary's tests start are built before the binary links, not before
# its sources compile: an order on the whole target would keep a test's sources waiting for the
# programs' libraries, and the largest test sources would start at the end of a build.
function(_nst_link_after name)
  foreach(dep IN LISTS ARGN)
    get_target_property(type ${dep} TYPE)
    if(type STREQUAL "UTILITY")
      get_target_property(inner ${dep} MANUALLY_ADDED_DEPENDENCIES)
      if(inner)
        _nst_link_after(${name} ${inner})
      endif()
    elseif(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${dep}>")
    else()
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
endfunction()

# Settled at the end of the top folder, when every target named exists.
function(nst_test_needs name)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL
                                           _nst_link_after [[${name}]] ${ARGN})")
endfunction()

# One test binary per module.
function(nst_test name)
  if(NOT NST_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS;DEPENDS;ALONE" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  _nst_common(${name} "${NST_TEST_OPT};-fPIC")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NST_TEST_OUTPUT_DIRECTORY})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock nst_testmain)
  # ctest starts a test binary once per test: linked at a fixed address, a sanitized binary no
  # longer applies its half a million relocations at every start.
  target_link_options(${name} PRIVATE -no-pie)
  _nst_test_pch()
  target_precompile_headers(${name} REUSE_FROM nst_testpch)
  _nst_test_verdict()
  add_dependencies(${name} nst_test_verdict)
  if(A_DEPENDS)
    nst_test_needs(${name} ${A_DEPENDS})
  endif()
  target_compile_definitions(${name} PRIVATE
    NST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NST_BUILD_DIR="${CMAKE_BINARY_DIR}"
    NST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    NST_TEST_BIN_DIR="${NST_TEST_OUTPUT_DIRECTORY}")
  _nst_discover_tests(${name} "${A_TIMEOUT}" "${A_LABELS}" "${A_ALONE}")
endfunction()
