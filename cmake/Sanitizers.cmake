if(BINGO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(BINGO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(BINGO_SANITIZE STREQUAL "undefined")
    # UBSan alone: the 32-bit ARM build runs it under qemu, where ASan and TSan do not.
    add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        # Optimised, GCC's buffer-size warnings read the sanitizer's added checks as paths that
        # overflow (stb_image_write's stretchy buffers): warnings only, the checks stay.
        add_compile_options(-Wno-stringop-overflow)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
        # Thumb code addresses are odd, which GCC's UBSan takes for misaligned function references
        # (std::thread(f), make_unique(..., f)). ARM code lays out data the same and has no such reports.
        add_compile_options(-marm)
    endif()
elseif(NOT BINGO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "BINGO_SANITIZE must be '', 'address', 'thread' or 'undefined'")
endif()

# Sanitizer builds keep line tables only (-g1): their reports need file and line, and the full debug
# information costs these builds a good part of their compile and link time.
if(NOT BINGO_SANITIZE STREQUAL "")
    add_compile_options(-g1)
endif()

# Fuzz builds instrument everything (coverage feedback, ASan, UBSan), not only the fuzz drivers, so
# the fuzzer sees and checks the game code it feeds.
if(BINGO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
