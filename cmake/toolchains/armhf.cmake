# 32-bit ARM (armhf) Linux with Debian's cross compiler and the armhf library packages; programs run
# here under qemu-arm. scripts/test-armhf installs all of it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BINGO_CROSS_TRIPLET arm-linux-gnueabihf)
set(BINGO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarchCross.cmake)
