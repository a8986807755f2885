# Compiles go through ccache when it is installed (scripts/install-deps installs Debian's): a machine
# that builds again, such as CI, recompiles only what changed. BINGO_CCACHE=OFF compiles directly.
option(BINGO_CCACHE "Compile through ccache when it is installed" ON)
if(BINGO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(BINGO_CCACHE_PROGRAM ccache)
    if(BINGO_CCACHE_PROGRAM)
        # ccache stores and reuses precompiled headers, and the files compiled with them (the test
        # programs'), only when told that the header's macros and __DATE__/__TIME__ may be trusted;
        # ccache 4.7 takes that from the environment alone.
        set(sloppiness pch_defines,time_macros)
        if(NOT "$ENV{CCACHE_SLOPPINESS}" STREQUAL "")
            set(sloppiness "$ENV{CCACHE_SLOPPINESS},${sloppiness}")
        endif()
        set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${sloppiness} ${BINGO_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${sloppiness} ${BINGO_CCACHE_PROGRAM})
        # With debug information ccache keys an object on the folder it was compiled in, unless the
        # debug information names the checkout relative to itself: then a checkout at another path
        # (CCACHE_BASEDIR set to it, as .ci/run does) reuses the objects. Paths on the compile lines
        # are kept out for the same reason (bingo_path_definitions).
        add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
    endif()
endif()
