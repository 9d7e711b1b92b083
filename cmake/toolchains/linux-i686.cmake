# Cross-builds the 32-bit x86 Linux program (Debian: g++-i686-linux-gnu); its
# tests run under qemu-i386-static, also on machines whose kernel no longer
# runs i386 code. The build where size_t and pointers are 32 bits wide and
# the SSE2 search runs on a 32-bit target, as in the 32-bit Windows program.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(linux_triplet i686-linux-gnu)
set(qemu_program qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

# The i686 compiler assumes no SSE2 unless told; with it, the build has the
# SSE2 form of the byte search beside the table walk.
set(CMAKE_CXX_FLAGS_INIT "-msse2")

# Every program is static, the tests too: qemu-i386 (7.2) hangs a dynamically
# linked i386 program at its first new thread.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
