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

# bingo_test_dir(NAME DIR [LIBS ...] [LABELS ...] [SERIAL]): one GoogleTest executable of every
# *_test.cpp in DIR. LABELS name what its tests exercise (`ctest -L threads`; by default the folder's
# BINGO_TEST_LABELS, which tests/CMakeLists.txt sets); SERIAL: ctest runs each of them alone (they
# kill processes or open windows).
# Every test's hang guard is 300 s times BINGO_TEST_SLOWDOWN, which the test code also sees
# (tests/support/TestScale.h).
function(bingo_test_dir name dir)
    cmake_parse_arguments(ARG "SERIAL" "" "LIBS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS ${BINGO_TEST_LABELS})
    endif()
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
                                               BINGO_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                               BINGO_TEST_SLOWDOWN=${BINGO_TEST_SLOWDOWN})
    math(EXPR timeout "300 * ${BINGO_TEST_SLOWDOWN}")
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${timeout})
    # Labels (a list, which the discovery's PROPERTIES cannot pass on) and SERIAL, for all its tests.
    set_target_properties(${name} PROPERTIES BINGO_TEST_LABELS "${ARG_LABELS}")
    foreach(label IN LISTS ARG_LABELS)
        bingo_label_target(${label} ${name})
    endforeach()
    if(ARG_LABELS OR ARG_SERIAL)
        set(serial "")
        if(ARG_SERIAL)
            set(serial SERIAL)
        endif()
        bingo_tests_matching(${name} "" ${serial})
    endif()
endfunction()

# bingo_label_target(LABEL TARGET...): tests_LABEL builds what the tests labelled LABEL need, so a
# build that runs only those (`ctest -L LABEL`) builds only that.
function(bingo_label_target label)
    if(NOT TARGET tests_${label})
        add_custom_target(tests_${label})
    endif()
    add_dependencies(tests_${label} ${ARGN})
endfunction()

# bingo_tests_matching(TARGET REGEX [LABELS ...] [SERIAL]): more labels, or running alone, for the
# tests of TARGET (made by bingo_test_dir) whose names match REGEX. The names are known only once the
# executable lists them, so this is done when ctest reads the discovered tests.
function(bingo_tests_matching target regex)
    cmake_parse_arguments(ARG "SERIAL" "" "LABELS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(labels ${target} BINGO_TEST_LABELS)
    if(NOT labels)
        set(labels "")
    endif()
    list(APPEND labels ${ARG_LABELS})
    string(MAKE_C_IDENTIFIER "all${regex}" key)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_${key}_properties.cmake)
    set(properties "")
    if(labels)
        string(APPEND properties " LABELS \"${labels}\"")
    endif()
    if(ARG_SERIAL)
        string(APPEND properties " RUN_SERIAL TRUE")
    endif()
    string(REPLACE "\\" "\\\\" quoted_regex "${regex}")
    file(WRITE ${script}
         "foreach(test IN LISTS ${target}_TESTS)\n"
         "    if(test MATCHES \"${quoted_regex}\")\n"
         "        set_tests_properties(\"\${test}\" PROPERTIES${properties})\n"
         "    endif()\n"
         "endforeach()\n")
    # After the discovered tests' own include file, which gtest_discover_tests added first.
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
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
