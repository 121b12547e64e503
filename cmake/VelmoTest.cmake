# velmo_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS threads ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
# The label "threads" marks suites that also run under ThreadSanitizer.
# A cross build lists the cases when ctest runs (under the emulator), not at
# build time, so building needs no Wine.
function(velmo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set(discovery POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
  endif()
  # An empty LABELS would take TIMEOUT as its value: only name it when given.
  set(properties TIMEOUT 120)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE ${discovery}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

if(WIN32)
  set(VELMO_HOST_SIM "" CACHE FILEPATH "A velmo-sim built for this machine, for the Windows tests under Wine")
endif()

# velmo_add_sim_suites(PREFIX name TARGET exe SUITES "Suite|COMn[+COMm...]|option,option" ...)
# Windows suites against a native velmo-sim (VELMO_HOST_SIM) behind a COM port
# of the Wine prefix: per suite a CTest fixture starts a simulator per port with
# the suite's options before its cases run and stops them after. The cases learn
# the port from VELMO_SIM_PORT (all of them, joined by +, from VELMO_SIM_PORTS),
# the first simulator's saved memories and frame log from VELMO_SIM_MEMORY and
# VELMO_SIM_LOG (as Windows paths).
function(velmo_add_sim_suites)
  cmake_parse_arguments(ARG "" "PREFIX;TARGET" "SUITES" ${ARGN})
  set(line_script ${PROJECT_SOURCE_DIR}/tests/support/win32/sim-line.sh)
  set(line_dir ${CMAKE_CURRENT_BINARY_DIR}/sim-lines)
  foreach(suite ${ARG_SUITES})
    string(REPLACE "|" ";" fields "${suite}")
    list(GET fields 0 name)
    list(GET fields 1 all_ports)
    list(GET fields 2 options)
    string(REPLACE "," ";" options "${options}")
    set(test ${ARG_PREFIX}_${name})
    # Several ports (COM17+COM18) get a simulator each; the first one's files are named to the suite.
    string(REPLACE "+" ";" ports "${all_ports}")
    foreach(port ${ports})
      add_test(NAME ${test}_start_${port} COMMAND bash ${line_script} start ${line_dir} ${port} ${VELMO_HOST_SIM} ${options})
      add_test(NAME ${test}_stop_${port} COMMAND bash ${line_script} stop ${line_dir} ${port})
      set_tests_properties(${test}_start_${port} PROPERTIES FIXTURES_SETUP ${test})
      set_tests_properties(${test}_stop_${port} PROPERTIES FIXTURES_CLEANUP ${test})
    endforeach()
    list(GET ports 0 port)
    string(TOLOWER ${port} line)
    add_test(NAME ${test} COMMAND ${ARG_TARGET} --gtest_filter=${name}.*)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${test} TIMEOUT 300 LABELS threads
      ENVIRONMENT "VELMO_SIM_PORT=${port};VELMO_SIM_PORTS=${all_ports};VELMO_SIM_MEMORY=Z:${line_dir}/sim-${line}.mem;VELMO_SIM_LOG=Z:${line_dir}/sim-${line}.log")
  endforeach()
endfunction()
