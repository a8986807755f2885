# The browser build (emscripten): the header-only libraries only, each from a folder that holds nothing
# but it, so that the build machine's /usr/include stays out of sight of the compiler.
foreach(option BINGO_DESKTOP BINGO_BENCH BINGO_ASSETS BINGO_FUZZ)
    if(${option})
        message(FATAL_ERROR "The web build has no ${option}: the web preset turns it off")
    endif()
endforeach()

# The engine's background work (HTTP replies, texture decoding) runs on threads: the page runs them on
# web workers sharing the module's memory, which the browser allows on a cross-origin isolated page
# (bingo-config-server --web sends the headers).
add_compile_options(-pthread)
add_link_options(-pthread)

set(bingo_web_include ${PROJECT_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${bingo_web_include})
if(NOT EXISTS /usr/include/rapidjson/document.h OR NOT EXISTS /usr/include/stb/stb_image.h
   OR NOT EXISTS /usr/include/rapidxml/rapidxml.hpp)
    message(FATAL_ERROR "The web build needs rapidjson-dev, libstb-dev and librapidxml-dev (scripts/install-deps)")
endif()
file(CREATE_LINK /usr/include/rapidjson ${bingo_web_include}/rapidjson SYMBOLIC)
add_library(thirdparty_headers INTERFACE)
target_include_directories(thirdparty_headers SYSTEM INTERFACE ${bingo_web_include} /usr/include/stb
                                                               /usr/include/rapidxml)
include(cmake/ThirdPartyOptions.cmake)
# The plist reader catches its XML parser's errors, which the web build reports by exception too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
