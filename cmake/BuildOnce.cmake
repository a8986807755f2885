# A build made once from nothing and thrown away (CI): each folder's sources are compiled in batches
# of a few files (a unity build, so the headers they share are read once per batch) and with line
# tables only (-g1: a sanitizer's or a crash's report still gives file and line). That takes well
# under half the compile time of a developer's build, which compiles file by file (a change
# recompiles one file) with full debug information. On when the environment has BINGO_BUILD_ONCE=1
# at the first configure (.ci/run sets it), or with -DBINGO_BUILD_ONCE=ON.
#
# Batched sources share one translation unit, so names at file scope in a folder's sources (even in
# an anonymous namespace) must differ from file to file; a shared constant or helper goes in a header.
if("$ENV{BINGO_BUILD_ONCE}" STREQUAL "1")
    set(bingo_build_once_default ON)
else()
    set(bingo_build_once_default OFF)
endif()
option(BINGO_BUILD_ONCE "Compile in unity batches with line tables only (a build made once, as CI does)"
       ${bingo_build_once_default})
if(BINGO_BUILD_ONCE)
    set(CMAKE_UNITY_BUILD ON)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
        add_compile_options(-g1)
    endif()
endif()
