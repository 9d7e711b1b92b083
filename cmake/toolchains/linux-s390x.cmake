# Cross-builds the program for big-endian 64-bit IBM Z Linux (Debian:
# g++-s390x-linux-gnu); its tests run under qemu-s390x-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triplet s390x-linux-gnu)
set(qemu_program qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
