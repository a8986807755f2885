# cmake -P step run after the generator: puts the system fonts into the pack and writes the archive.
#   -DASSET_DIR=<pack folder, named "assets"> -DFONT_DIR=<fonts-liberation's folder>
#   -DLICENCE=<the fonts' licence text> -DARCHIVE=<zip to write> -DSTAMP=<file touched when done>
# The fonts are Liberation Sans (Arial's metric twin), regular and bold, with their licence beside them.
# The archive is laid out as an app's assets: every file of the pack under "assets/", hidden files
# (the generator's own bookkeeping) and CMake's files left out.
foreach(var ASSET_DIR FONT_DIR LICENCE ARCHIVE STAMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "PackFontsAndArchive: ${var} is not set")
    endif()
endforeach()
get_filename_component(pack_name ${ASSET_DIR} NAME)
get_filename_component(pack_parent ${ASSET_DIR} DIRECTORY)
if(NOT pack_name STREQUAL "assets")
    message(FATAL_ERROR "PackFontsAndArchive: the pack folder must be named assets, not ${pack_name}")
endif()

file(MAKE_DIRECTORY ${ASSET_DIR}/fonts)
foreach(face LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
    if(NOT EXISTS ${FONT_DIR}/${face})
        message(FATAL_ERROR "PackFontsAndArchive: no ${FONT_DIR}/${face} (install fonts-liberation)")
    endif()
    file(COPY_FILE ${FONT_DIR}/${face} ${ASSET_DIR}/fonts/${face} ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE ${LICENCE} ${ASSET_DIR}/fonts/LICENSE-LiberationSans.txt ONLY_IF_DIFFERENT)

file(GLOB_RECURSE files RELATIVE ${pack_parent} ${ASSET_DIR}/*)
# Hidden files are the generator's bookkeeping; the pack folder is also CMake's build folder of assets/.
list(FILTER files EXCLUDE REGEX "(^|/)\\.")
list(FILTER files EXCLUDE REGEX "^assets/(CMakeFiles/|CTestTestfile\\.cmake$|cmake_install\\.cmake$|[^/]*\\.stamp$)")
list(SORT files)
string(REPLACE ";" "\n" listing "${files}")
file(WRITE ${ARCHIVE}.files "${listing}\n")
# A fixed time stamp, so the same pack makes the same archive.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${ARCHIVE}.tmp --format=zip --mtime=2000-01-01
            --files-from=${ARCHIVE}.files
    WORKING_DIRECTORY ${pack_parent}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "PackFontsAndArchive: could not write ${ARCHIVE}")
endif()
file(RENAME ${ARCHIVE}.tmp ${ARCHIVE})
file(REMOVE ${ARCHIVE}.files)
file(TOUCH ${STAMP})
