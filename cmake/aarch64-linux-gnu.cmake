# Cross-compiling the engine, its tests and quildor-convert for 64-bit ARM
# with Debian's aarch64-linux-gnu compilers, and running them under
# qemu-user on the build machine. There SIMDe builds the kernels' SSE2 from
# NEON instructions: the same kernels on another instruction set.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUILDOR_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUILDOR_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUILDOR_CROSS_PREFIX}-g++)

# Debian's libraries for the target (libc6-dev-arm64-cross).
set(QUILDOR_TARGET_ROOT /usr/${QUILDOR_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${QUILDOR_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under qemu-user, which finds the target's loader and libraries
# under QEMU_LD_PREFIX. A test that starts one of the build's programs
# starts it under the same emulator (tests/support/process_runner_posix.cpp),
# which finds them the same way: the guest has the variable too.
find_program(QUILDOR_QEMU qemu-aarch64)
if(QUILDOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env QEMU_LD_PREFIX=${QUILDOR_TARGET_ROOT} ${QUILDOR_QEMU})
endif()
