# Cross-builds the 64-bit Windows console program with MinGW-w64
# (Debian: g++-mingw-w64-x86-64). When Wine is installed, CMake runs the
# program through it, and the build gets a wrapper script that does the same.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

find_program(CCOMMENTS_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CACHE)
if(CCOMMENTS_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CCOMMENTS_WINE64})
endif()
