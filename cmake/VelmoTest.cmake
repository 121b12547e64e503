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
  gtest_discover_tests(${name}
    DISCOVERY_MODE ${discovery}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()
