# Runs the JVM tests (the bridge test, then the two ways out of the start screen, each in a VM of its
# own) and checks the bridge's log lines in the library's log: bingo.log in the data folder, where the
# library's platform log writes here (a phone's system log), never standard error, which an app's host
# does not read.
set(environment "")
# The build's slowdown factor (the environment's BINGO_TEST_SLOWDOWN overrides it, as for the other
# tests): each VM's hang guard grows by it, and the VM's own guards read it.
if(NOT SLOWDOWN)
    set(SLOWDOWN 1)
endif()
if("$ENV{BINGO_TEST_SLOWDOWN}" MATCHES "^[1-9][0-9]*$")
    set(SLOWDOWN $ENV{BINGO_TEST_SLOWDOWN})
endif()
math(EXPR vm_timeout "240 * ${SLOWDOWN}")
list(APPEND environment "BINGO_TEST_SLOWDOWN=${SLOWDOWN}")
# The game's sound goes to OpenAL Soft's null back end: the test plays nothing aloud and needs no sound
# server.
list(APPEND environment "ALSOFT_DRIVERS=null")
if(PRELOAD)
    list(APPEND environment "LD_PRELOAD=${PRELOAD}")
endif()
if(SANITIZE STREQUAL "thread")
    list(APPEND environment "TSAN_OPTIONS=halt_on_error=1 suppressions=${SUPPRESSIONS} report_signal_unsafe=0")
elseif(SANITIZE STREQUAL "address")
    # The VM handles SIGSEGV itself and never frees some of its memory: leave both to it.
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0 handle_segv=0 allow_user_segv_handler=1")
endif()

# run_java(<output var> <error var> <main class> <args...>): one VM on a fresh data folder (on the data
# folder as the last VM left it while keep_data is set); fails the test when it does.
function(run_java out_var err_var main_class)
    if(NOT keep_data)
        file(REMOVE_RECURSE ${DATA})
    endif()
    file(MAKE_DIRECTORY ${DATA})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${environment}
                ${JAVA} -Xss4m -Djava.library.path=${LIBRARY_DIR} -cp ${CLASSES} ${main_class}
                --config-server ${CONFIG_SERVER} --data ${DATA} ${ARGN}
        TIMEOUT ${vm_timeout}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    message("${output}")
    if(NOT result EQUAL 0)
        string(LENGTH "${errors}" length)
        if(length GREATER 20000)
            math(EXPR from "${length} - 20000")
            string(SUBSTRING "${errors}" ${from} 20000 errors)
        endif()
        message("${errors}")
        message(FATAL_ERROR "${main_class} ${ARGN} failed (${result})")
    endif()
    if(errors MATCHES "WARNING: ThreadSanitizer|ERROR: AddressSanitizer|runtime error:")
        message("${errors}")
        message(FATAL_ERROR "sanitizer report in ${main_class} ${ARGN}")
    endif()
    set(${out_var} "${output}" PARENT_SCOPE)
    set(${err_var} "${errors}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "renderer")
    # Mesa's software rasteriser draws on the rendering thread itself: its worker threads synchronise in
    # ways a thread checker cannot see, and the pictures are the same either way.
    list(APPEND environment "LP_NUM_THREADS=0")
    set(renderer_args "")
    if(RESOURCES)
        set(renderer_args --resources ${RESOURCES})
    endif()
    run_java(output errors com.vantorek.bingo.RendererTest ${renderer_args})
    return()
endif()

if(MODE STREQUAL "picture")
    # Each screen from the pack's folder and from its archive, each a VM of its own; the pictures stay
    # in PICTURES to look at.
    list(APPEND environment "LP_NUM_THREADS=0")
    foreach(pack ${PACK_FOLDER} ${PACK_ARCHIVE})
        foreach(screen dialog lobby)
            run_java(output errors com.vantorek.bingo.PhonePictureTest --bingo ${BINGO} --pack ${pack}
                     --screen ${screen} --pictures ${PICTURES})
            if(output MATCHES "no OpenGL ES context here")
                return()
            endif()
        endforeach()
    endforeach()
    return()
endif()

# read_library_log(<var>): the log the last VM's library wrote into the data folder.
function(read_library_log var)
    if(NOT EXISTS ${DATA}/bingo.log)
        message(FATAL_ERROR "the library wrote no log into its data folder (${DATA}/bingo.log)")
    endif()
    file(READ ${DATA}/bingo.log text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

run_java(output errors com.vantorek.bingo.BridgeTest)
read_library_log(log)
foreach(line "jni:getImei" "jni:initTapjoy" "jni:此函数存在" "jni-java函数执行完毕")
    string(FIND "${log}" "${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the library's log lacks the line \"${line}\"")
    endif()
endforeach()

# The phone's sound device, not the tests' recorder, is what the library plays through.
string(FIND "${log}" "audio: OpenAL on \"" at)
if(at EQUAL -1)
    string(REGEX MATCHALL "audio:[^\n]*" audio_lines "${log}")
    message(FATAL_ERROR "the library did not start its OpenAL audio device: ${audio_lines}")
endif()
# Only the platform log has it: standard error is not where a phone's lines can be read. (The probe
# library the test also loads keeps the engine's default, standard error, for its own jni: lines.)
string(FIND "${errors}" "audio: OpenAL on \"" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the library's log went to standard error instead of the platform log")
endif()

# Without a libcrypto that works the save can be neither read nor written: the library refuses to load
# (a file named like libcrypto that is no library is found before the machine's own).
# Not under a sanitizer: the VM's own unloading of a library that refused to load reads memory it has
# just freed (libjvm's log of the unload), which ASan stops on.
if(SANITIZE STREQUAL "")
    file(REMOVE_RECURSE ${DATA}/no-crypto)
    file(WRITE ${DATA}/no-crypto/libcrypto.so.3 "not a library")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${environment} LD_LIBRARY_PATH=${DATA}/no-crypto
                ${JAVA} -Xss4m -Djava.library.path=${LIBRARY_DIR} -cp ${CLASSES} com.vantorek.bingo.BridgeTest
                --config-server ${CONFIG_SERVER} --data ${DATA}
        TIMEOUT ${vm_timeout}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    if(result EQUAL 0 OR NOT errors MATCHES "UnsatisfiedLinkError")
        message("${output}\n${errors}")
        message(FATAL_ERROR "the library loaded without a libcrypto that works (${result})")
    endif()
    file(REMOVE_RECURSE ${DATA}/no-crypto)
endif()

# A host call from a native thread that attached itself, with the app's classes behind a class loader
# of their own (as an app's are): it reaches the class the library was loaded with.
run_java(output errors com.vantorek.bingo.AppClassLoaderTest --classes ${CLASSES})

run_java(output errors com.vantorek.bingo.StartScreenExitTest --mode back)
run_java(output errors com.vantorek.bingo.StartScreenExitTest --mode pause)

# Host calls before the start, over a folder that holds a player's progress: each step a VM of its own.
run_java(output errors com.vantorek.bingo.EarlyCallsTest --step seed)
set(keep_data TRUE)
foreach(step early renderer exit-early)
    run_java(output errors com.vantorek.bingo.EarlyCallsTest --step ${step})
endforeach()
run_java(output errors com.vantorek.bingo.EarlyCallsTest --step late-folder --credits 1133)
# The sound starts with the first surface, before the folder was given: lines from before the folder are
# kept for the file.
read_library_log(log)
string(FIND "${log}" "audio: OpenAL on \"" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the lines logged before the data folder was given are missing from the log")
endif()

# A purchase from the store's pack to the host's report on another thread, then a restart over the same
# folder that must hold every grant once.
set(keep_data FALSE)
run_java(output errors com.vantorek.bingo.StoreTest --step buy)
string(REGEX MATCH "final credits: ([0-9]+)" final "${output}")
if(NOT final)
    message(FATAL_ERROR "the store test did not report its final credits")
endif()
set(keep_data TRUE)
run_java(output errors com.vantorek.bingo.StoreTest --step restart --credits ${CMAKE_MATCH_1})
