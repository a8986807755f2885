# add_globbed_library(NAME DIRS d1 d2 ... [EXCLUDE regex] [LIBS ...] [INCLUDES ...])
# A static library made of every .cpp under the given folders, so that a new file needs no list edit.
# Its users include from the project root, plus the INCLUDES folders.
function(add_globbed_library name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;LIBS;INCLUDES" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE bingo_warnings)
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ARG_INCLUDES})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${ARG_INCLUDES})
    endif()
endfunction()

# bingo_test_dir(NAME DIR [LIBS ...]): one GoogleTest executable of every *_test.cpp in DIR.
function(bingo_test_dir name dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    file(GLOB_RECURSE support CONFIGURE_DEPENDS ${dir}/support/*.cpp)
    add_executable(${name} ${sources} ${support})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main bingo_warnings)
    if(TARGET bingo_test_isolation)
        target_link_libraries(${name} PRIVATE bingo_test_isolation)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${dir})
    target_compile_definitions(${name} PRIVATE BINGO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               BINGO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()

# bingo_child_program(VAR TARGET): the path a test starts TARGET's program by (exec, fork+exec). In a
# cross build that is a small script running it under the emulator, since this kernel cannot run the
# target's programs itself.
function(bingo_child_program var target)
    if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
        set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
        return()
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-emulated)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
    # exec: the script's process becomes the emulator's, so the test's signals reach the program.
    file(GENERATE OUTPUT ${script} CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(${var} ${script} PARENT_SCOPE)
endfunction()
