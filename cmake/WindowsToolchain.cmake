# Cross build for 64-bit Windows with Debian's MinGW-w64 (scripts/windows.sh):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsToolchain.cmake
# The posix thread model: the win32 one has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; <windows.h> without the min/max macros that break the
# standard library, nor the rarely used parts.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DNOMINMAX -DWIN32_LEAN_AND_MEAN")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DNOMINMAX -DWIN32_LEAN_AND_MEAN")
# The .exe files carry the C++ and thread runtimes: nothing to ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery run the .exe files under Wine.
find_program(VELMO_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMO_WINE})
