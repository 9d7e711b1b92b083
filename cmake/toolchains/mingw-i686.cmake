# Cross-builds the 32-bit Windows console program with MinGW-w64
# (Debian: g++-mingw-w64-i686; Wine to run it: wine32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# SSE2 for the block scanner's byte search and the output's line-feed
# expansion, as in the 64-bit program: Windows 8 and later require it, and
# the i686 compiler does not assume it unless told.
set(CMAKE_CXX_FLAGS_INIT "-msse2")

# When 32-bit Wine is installed, the build gets a wrapper script that runs the
# program through it (in the prefix that WINEPREFIX names: .ci/windows makes
# a 32-bit one).
find_program(CCOMMENTS_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
if(CCOMMENTS_WINE32)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CCOMMENTS_WINE32})
endif()
