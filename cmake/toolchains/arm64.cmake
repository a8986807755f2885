# 64-bit ARM (arm64, aarch64) Linux with Debian's cross compiler and the arm64 library packages;
# programs can run here under qemu-aarch64. scripts/build-arm64 installs all of it.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BINGO_CROSS_TRIPLET aarch64-linux-gnu)
set(BINGO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarchCross.cmake)
