# What the ARM toolchain files share: Linux with Debian's cross compiler for BINGO_CROSS_TRIPLET and that
# architecture's library packages (multiarch: libraries in /usr/lib/<triplet>, headers in /usr/include).
# Programs built with it run here under BINGO_CROSS_QEMU, which ctest and the test discovery use as the
# emulator. Set CMAKE_SYSTEM_PROCESSOR, BINGO_CROSS_TRIPLET and BINGO_CROSS_QEMU, then include this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BINGO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BINGO_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${BINGO_CROSS_TRIPLET})
# GCC notes every call whose argument passing changed in GCC 7.1; everything here is built by one GCC.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# Libraries and packages are looked for in the multiarch folders (CMAKE_LIBRARY_ARCHITECTURE) and the
# cross sysroot, where the build machine's x86_64 ones are not; programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BINGO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${BINGO_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs run on the multiarch libc (libc6:<arch>), which the multiarch libraries come with and were
# built against. Not on the cross sysroot's libc (QEMU_LD_PREFIX=/usr/<triplet>): that is an older build
# of glibc than the multiarch libraries', and with it every program that starts a thread crashes under
# qemu.
find_program(BINGO_QEMU_PROGRAM ${BINGO_CROSS_QEMU})
if(BINGO_QEMU_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BINGO_QEMU_PROGRAM})
endif()

# JNI headers are the same on every Linux architecture (jni_md.h picks jlong by _LP64): the build
# machine's JDK provides them; the JVM itself is the phone's.
