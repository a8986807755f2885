# Every dependency is a Debian package; scripts/install-deps lists them.
# The browser build (emscripten) links none of the system's libraries: it takes only the header-only
# ones, from folders that hold nothing else (the compiler must not see the build machine's /usr/include).
if(EMSCRIPTEN)
    include(cmake/WebDependencies.cmake)
    return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The resource pack can be read from a zip archive laid out as an app's assets.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The phone's sound: OpenAL Soft output, Ogg Vorbis decoding.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal vorbisfile)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)
find_path(RAPIDXML_INCLUDE_DIR rapidxml.hpp PATHS /usr/include/rapidxml REQUIRED)
add_library(thirdparty_headers INTERFACE)
target_include_directories(thirdparty_headers SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${STB_INCLUDE_DIR}
                                                               ${RAPIDXML_INCLUDE_DIR})
include(cmake/ThirdPartyOptions.cmake)

if(BINGO_BENCH)
    find_package(benchmark REQUIRED)
endif()
# FindJNI looks only in JAVA_HOME and a few fixed folders: point it at the JDK that javac belongs to.
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    find_program(BINGO_JAVAC_PROGRAM javac)
    if(BINGO_JAVAC_PROGRAM)
        file(REAL_PATH ${BINGO_JAVAC_PROGRAM} bingo_javac_real)
        get_filename_component(bingo_jdk_bin ${bingo_javac_real} DIRECTORY)
        get_filename_component(JAVA_HOME ${bingo_jdk_bin} DIRECTORY)
    endif()
endif()
find_package(JNI)
if(BINGO_DESKTOP)
    # The program needs SDL2 alone (it writes its PNG screenshots with stb_image_write), so it loads
    # none of SDL_image's decoders at start-up.
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
    # Text for the pack's pictures: only the asset generator draws with it.
    pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
    # A decoder apart from the program's own writer, for the tests that read its screenshots back.
    pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
endif()
# OpenGL ES 2.0 and EGL (Debian's libgles-dev and libegl-dev; Mesa drives them on the desktop): the
# phone's renderer, and the offscreen contexts its tests and the headless program draw into.
if(BINGO_DESKTOP)
    # The desktop program offers the phone's renderer too (--renderer gles2).
    pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
    pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
else()
    pkg_check_modules(GLESV2 IMPORTED_TARGET glesv2)
    pkg_check_modules(EGL IMPORTED_TARGET egl)
endif()
