# Compiles go through ccache when it is installed (scripts/install-deps installs Debian's): a machine
# that builds again, such as CI, recompiles only what changed. BINGO_CCACHE=OFF compiles directly.
option(BINGO_CCACHE "Compile through ccache when it is installed" ON)
if(BINGO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(BINGO_CCACHE_PROGRAM ccache)
    if(BINGO_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER ${BINGO_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${BINGO_CCACHE_PROGRAM})
    endif()
endif()
