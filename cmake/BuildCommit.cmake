# The commit the programs are built from, for their --version: taken once at
# configure time. -DVELMO_COMMIT=... names it where there is no git checkout
# (a source archive); without either the programs say "unknown".
set(VELMO_COMMIT "" CACHE STRING "Commit the build comes from (default: asked of git)")
set(VELMO_BUILD_COMMIT "${VELMO_COMMIT}")
if(NOT VELMO_BUILD_COMMIT)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VELMO_BUILD_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _git_result ERROR_QUIET)
    if(NOT _git_result EQUAL 0)
      set(VELMO_BUILD_COMMIT "")
    endif()
  endif()
endif()
if(NOT VELMO_BUILD_COMMIT)
  set(VELMO_BUILD_COMMIT "unknown")
endif()
