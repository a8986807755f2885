# 64-bit ARM (arm64, aarch64) Linux with Debian's cross compiler and the arm64 library packages (multiarch:
# libraries in /usr/lib/aarch64-linux-gnu, headers in /usr/include). Programs built with it can run
# here under qemu-aarch64, which ctest and the test discovery use as the emulator. scripts/build-arm64
# installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BINGO_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BINGO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BINGO_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${BINGO_CROSS_TRIPLET})
# GCC notes every call whose argument passing changed in GCC 7.1; everything here is built by one GCC.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# Libraries and packages are looked for in the arm64 multiarch folders (CMAKE_LIBRARY_ARCHITECTURE)
# and the cross sysroot, where the build machine's x86_64 ones are not; programs come from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BINGO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${BINGO_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs run on the multiarch arm64 libc (libc6:arm64, /lib/ld-linux-aarch64.so.1), which the arm64
# libraries come with and were built against. Not on the cross sysroot's libc (QEMU_LD_PREFIX=
# /usr/aarch64-linux-gnu): that is an older build of glibc than the multiarch libraries', and with it
# every program that starts a thread crashes under qemu.
find_program(BINGO_QEMU_AARCH64 qemu-aarch64)
if(BINGO_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BINGO_QEMU_AARCH64})
endif()

# JNI headers are the same on every Linux architecture (jni_md.h picks jlong by _LP64): the build
# machine's JDK provides them; the JVM itself is the phone's.
