# What the Linux cross toolchains share; `linux_triplet` names the target and
# `qemu_program` the user-mode emulator that runs its programs here (Debian:
# qemu-user-static). When the emulator is installed, CMake runs the tests
# through it, and the build gets a wrapper script for the program tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${linux_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${linux_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ccomments_qemu NAMES ${qemu_program} NO_CACHE)
if(ccomments_qemu)
    # The program is static; the tests find the target's shared libraries
    # under the cross toolchain's root.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ccomments_qemu} -L /usr/${linux_triplet})
endif()
