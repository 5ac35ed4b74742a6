# Run by ctest before the tests (the include file nst_test writes): lists a test binary's tests
# and adds, for each suite, one ctest entry that runs the suite in one process (nst-test-group)
# and one entry per test that passes or fails as the test did there (VERDICT, the built
# testsupport/testverdict.cpp), so that ctest still names each test that fails. The tests named ALONE keep a process of their own.
# COSTS is the table of measured test seconds (cmake/test-costs.txt, written by scripts/test-costs):
# a suite whose tests take longer than NST_TEST_CHUNK_SECONDS runs as several processes, and
# every entry carries its cost so that ctest starts the longest first; otherwise a clean clone,
# which has no timings of its own, ends with one long suite running alone.
#   nst_discover_tests(BINARY TARGET WORKDIR OUTDIR TOOLS TIMEOUT LABELS ALONE TESTS_FILE COSTS
#                      VERDICT)

function(_nst_quote out text)
  set(eq "=")
  while(text MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# Seconds one process of a suite may be expected to take before the suite is split.
set(NST_TEST_CHUNK_SECONDS 20)
# Seconds assumed for a test the table does not list (it lists those of a second or more).
set(_nst_unlisted_ms 100)

# Reads COSTS into variables cost_<binary>.<Suite.Test> and cost_<ctest name> (milliseconds) in
# the caller's scope.
macro(_nst_read_costs costs)
  if(EXISTS "${costs}")
    file(STRINGS "${costs}" _cost_lines REGEX "^[^#].* [0-9]+$")
    foreach(_line IN LISTS _cost_lines)
      string(FIND "${_line}" " " _space REVERSE)
      string(SUBSTRING "${_line}" 0 ${_space} _name)
      # A variable reference takes no ':'; the binary and the test are joined by '.' here.
      string(REPLACE ":" "." _name "${_name}")
      math(EXPR _space "${_space} + 1")
      string(SUBSTRING "${_line}" ${_space} -1 _ms)
      set("cost_${_name}" "${_ms}")
    endforeach()
  endif()
endmacro()

# The table's milliseconds of TEST of binary TARGET (the caller has read the table).
function(_nst_test_ms out target test)
  if(DEFINED "cost_${target}.${test}")
    set(${out} "${cost_${target}.${test}}" PARENT_SCOPE)
  else()
    set(${out} ${_nst_unlisted_ms} PARENT_SCOPE)
  endif()
endfunction()

# ctest's COST of an entry that takes MS milliseconds: seconds with one decimal.
function(_nst_cost_text out ms)
  math(EXPR whole "${ms} / 1000")
  math(EXPR tenth "(${ms} % 1000) / 100")
  set(${out} "${whole}.${tenth}" PARENT_SCOPE)
endfunction()

# Appends to the caller's script the entries of one process (group PIECE) running TESTS, expected
# to take MS milliseconds: its nst-test-group entry "<target>:PIECE" and one verdict entry per test.
# The group entry holds one of ctest's "cores" (scripts/test passes the resource file): the verdict
# entries, which only read the group's result, run in the slots beyond those cores as soon as
# their group ends, rather than all after the last group has started.
function(_nst_group_entries piece tests ms)
  string(REPLACE "/" "%" file_piece "${piece}")
  set(group_out "${outdir}/${file_piece}")
  set(list_file "${outdir}/${file_piece}.list")
  list(JOIN tests "\n" list_text)
  file(WRITE "${list_file}" "${list_text}\n")
  list(LENGTH tests count)
  # Each test keeps its own limit inside the group; the group's entry allows for a failure's
  # runs alone after it.
  math(EXPR group_timeout "${timeout} * (${count} + 2) + 120")
  _nst_cost_text(cost "${ms}")
  _nst_quote(q_group "${target}:${piece}")
  _nst_quote(q_out "${group_out}")
  _nst_quote(q_list "${list_file}")
  string(APPEND script
    "add_test(${q_group} \"${tools}/nst-test-group\" ${q_out} ${timeout} ${q_binary} ${q_list})\n"
    "set_tests_properties(${q_group} PROPERTIES WORKING_DIRECTORY ${q_workdir} COST ${cost} "
    "TIMEOUT ${group_timeout} LABELS ${q_labels} FIXTURES_SETUP ${q_group} "
    "RESOURCE_GROUPS cores:1)\n")
  foreach(test IN LISTS tests)
    _nst_quote(q_test "${test}")
    string(APPEND script
      "add_test(${q_test} \"${verdict}\" ${q_out} ${q_test})\n"
      "set_tests_properties(${q_test} PROPERTIES TIMEOUT 60 LABELS ${q_labels} "
      "FIXTURES_REQUIRED ${q_group} SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
  endforeach()
  set(script "${script}" PARENT_SCOPE)
endfunction()

function(nst_discover_tests binary target workdir outdir tools timeout labels alone tests_file costs
         verdict)
  _nst_read_costs("${costs}")
  execute_process(COMMAND "${binary}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    if(NST_DISCOVER_AT_BUILD)
      message(WARNING "${binary} --gtest_list_tests ended with ${result}: ctest will say so")
      return()
    endif()
    message(FATAL_ERROR "${binary} --gtest_list_tests ended with ${result}:\n${output}\n${errors}")
  endif()

  # gtest's listing: "Suite." (with "  # TypeParam = ..." for typed tests), then "  Test" lines
  # (with "  # GetParam() = ..." for parameterised ones). No test name holds ; or [ ].
  string(REPLACE ";" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite})
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      list(APPEND tests_${suite} "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()

  _nst_quote(q_binary "${binary}")
  _nst_quote(q_workdir "${workdir}")
  _nst_quote(q_labels "${labels}")
  set(script "")
  file(REMOVE_RECURSE "${outdir}")
  math(EXPR limit_ms "${NST_TEST_CHUNK_SECONDS} * 1000")
  set(chunks 0)
  set(chunk_ms 0)
  foreach(suite IN LISTS suites)
    set(grouped)
    foreach(test IN LISTS tests_${suite})
      set(is_alone FALSE)
      foreach(pattern IN LISTS alone)
        if(suite STREQUAL pattern OR test STREQUAL pattern)
          set(is_alone TRUE)
        endif()
      endforeach()
      _nst_quote(q_test "${test}")
      # The filter is quoted whole: a bracket quote inside an unquoted argument is no quote.
      _nst_quote(q_filter "--gtest_filter=${test}")
      if(test MATCHES "\\.DISABLED_|^DISABLED_")
        string(APPEND script "add_test(${q_test} ${q_binary} ${q_filter} "
                             "--gtest_also_run_disabled_tests)\n"
                             "set_tests_properties(${q_test} PROPERTIES DISABLED TRUE)\n")
      elseif(is_alone)
        # A group of its own, among the other groups (by its cost) rather than after them.
        _nst_test_ms(ms ${target} "${test}")
        _nst_group_entries("${test}" "${test}" ${ms})
      else()
        list(APPEND grouped "${test}")
      endif()
    endforeach()
    if(NOT grouped)
      continue()
    endif()

    # The binary's suites in order, cut into processes of at most NST_TEST_CHUNK_SECONDS each (by
    # the table): small suites share a process, a long suite is cut into pieces, and a test longer
    # than that has a process of its own.
    set(pieces_${suite} 0)
    set(suite_chunk 0)
    foreach(test IN LISTS grouped)
      _nst_test_ms(ms ${target} "${test}")
      math(EXPR sum "${chunk_ms} + ${ms}")
      if(chunks EQUAL 0 OR sum GREATER limit_ms)
        math(EXPR chunks "${chunks} + 1")
        set(chunk_${chunks})
        set(chunk_suites_${chunks})
        set(sum ${ms})
      endif()
      if(NOT suite_chunk EQUAL chunks)
        set(suite_chunk ${chunks})
        math(EXPR pieces_${suite} "${pieces_${suite}} + 1")
        if(NOT chunk_suites_${chunks})
          set(chunk_first_piece_${chunks} ${pieces_${suite}})
        endif()
        list(APPEND chunk_suites_${chunks} "${suite}")
      endif()
      list(APPEND chunk_${chunks} "${test}")
      set(chunk_ms ${sum})
      set(chunk_ms_${chunks} ${sum})
    endforeach()
  endforeach()

  if(chunks EQUAL 0)
    file(WRITE "${tests_file}" "${script}")
    return()
  endif()
  foreach(i RANGE 1 ${chunks})
    # A process is named after its first suite: Suite alone, Suite#2 for the second piece of a
    # split suite, Suite+3 when the three suites after it share its process.
    list(GET chunk_suites_${i} 0 first)
    set(piece "${first}")
    if(pieces_${first} GREATER 1)
      string(APPEND piece "#${chunk_first_piece_${i}}")
    endif()
    list(LENGTH chunk_suites_${i} suite_count)
    if(suite_count GREATER 1)
      math(EXPR more "${suite_count} - 1")
      string(APPEND piece "+${more}")
    endif()
    _nst_group_entries("${piece}" "${chunk_${i}}" ${chunk_ms_${i}})
  endforeach()
  file(WRITE "${tests_file}" "${script}")
endfunction()
