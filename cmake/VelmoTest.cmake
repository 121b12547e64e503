# velmo_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS threads ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
# The label "threads" marks suites that also run under ThreadSanitizer.
function(velmo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()
