# Run by ctest before the tests (the include file nst_test writes): lists a test binary's tests
# and adds, for each suite, one ctest entry that runs the suite in one process (nst-test-group)
# and one entry per test that passes or fails as the test did there (nst-test-verdict), so that
# ctest still names each test that fails. The tests named ALONE keep a process of their own.
#   nst_discover_tests(BINARY TARGET WORKDIR OUTDIR TOOLS TIMEOUT LABELS ALONE TESTS_FILE)

function(_nst_quote out text)
  set(eq "=")
  while(text MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

function(nst_discover_tests binary target workdir outdir tools timeout labels alone tests_file)
  execute_process(COMMAND "${binary}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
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
        string(APPEND script "add_test(${q_test} ${q_binary} ${q_filter})\n"
          "set_tests_properties(${q_test} PROPERTIES WORKING_DIRECTORY ${q_workdir} "
          "TIMEOUT ${timeout} LABELS ${q_labels} SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
      else()
        list(APPEND grouped "${test}")
      endif()
    endforeach()
    if(NOT grouped)
      continue()
    endif()

    string(REPLACE "/" "%" file_suite "${suite}")
    set(group_out "${outdir}/${file_suite}")
    set(list_file "${outdir}/${file_suite}.list")
    list(JOIN grouped "\n" list_text)
    file(WRITE "${list_file}" "${list_text}\n")
    list(LENGTH grouped count)
    # Each test keeps its own limit inside the group; the group's entry allows for a failure's
    # runs alone after it.
    math(EXPR group_timeout "${timeout} * (${count} + 2) + 120")
    _nst_quote(q_group "${target}:${suite}")
    _nst_quote(q_out "${group_out}")
    _nst_quote(q_list "${list_file}")
    string(APPEND script
      "add_test(${q_group} \"${tools}/nst-test-group\" ${q_out} ${timeout} ${q_binary} ${q_list})\n"
      "set_tests_properties(${q_group} PROPERTIES WORKING_DIRECTORY ${q_workdir} "
      "TIMEOUT ${group_timeout} LABELS ${q_labels} FIXTURES_SETUP ${q_group})\n")
    foreach(test IN LISTS grouped)
      _nst_quote(q_test "${test}")
      string(APPEND script
        "add_test(${q_test} \"${tools}/nst-test-verdict\" ${q_out} ${q_test})\n"
        "set_tests_properties(${q_test} PROPERTIES TIMEOUT 60 LABELS ${q_labels} "
        "FIXTURES_REQUIRED ${q_group} SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
    endforeach()
  endforeach()
  file(WRITE "${tests_file}" "${script}")
endfunction()
