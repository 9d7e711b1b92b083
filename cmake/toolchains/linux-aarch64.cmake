# Cross-builds the 64-bit ARM Linux program, which searches with NEON
# (Debian: g++-aarch64-linux-gnu); its tests run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triplet aarch64-linux-gnu)
set(qemu_program qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
