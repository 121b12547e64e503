# velmo_platform_folder(<var>)
# Sets <var> to the folder of the calling layer that holds the code for the
# system being built: win32/ on Windows; linux/ on Linux when the layer has
# one, else posix/; posix/ on any other Unix. A layer without such a folder
# stops the configuration here, naming the folder, instead of failing at link
# time with missing symbols.
function(velmo_platform_folder var)
  if(WIN32)
    set(candidates win32)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(candidates linux posix)
  else()
    set(candidates posix)
  endif()
  foreach(candidate ${candidates})
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${candidate})
    file(GLOB sources ${folder}/*.cpp)
    if(sources)
      set(${var} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(TRANSFORM candidates PREPEND "${layer}/")
  string(REPLACE ";" " or " expected "${candidates}")
  message(FATAL_ERROR "${layer} has no code for ${CMAKE_SYSTEM_NAME}: expected source files in ${expected}")
endfunction()
