# Runs the JVM bridge test and checks the bridge's log lines in the library's output.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})

set(environment "")
if(PRELOAD)
    list(APPEND environment "LD_PRELOAD=${PRELOAD}")
endif()
if(SANITIZE STREQUAL "thread")
    list(APPEND environment "TSAN_OPTIONS=halt_on_error=1 suppressions=${SUPPRESSIONS} report_signal_unsafe=0")
elseif(SANITIZE STREQUAL "address")
    # The VM handles SIGSEGV itself and never frees some of its memory: leave both to it.
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0 handle_segv=0 allow_user_segv_handler=1")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            ${JAVA} -Xss4m -Djava.library.path=${LIBRARY_DIR} -cp ${CLASSES} com.vantorek.bingo.BridgeTest
            --config-server ${CONFIG_SERVER} --data ${DATA}
    TIMEOUT 240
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
    message(FATAL_ERROR "JVM bridge test failed (${result})")
endif()
foreach(line "jni:getImei" "jni:initTapjoy" "jni:此函数存在" "jni-java函数执行完毕")
    string(FIND "${errors}" "${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the library's log lacks the line \"${line}\"")
    endif()
endforeach()
if(errors MATCHES "WARNING: ThreadSanitizer|ERROR: AddressSanitizer|runtime error:")
    message("${errors}")
    message(FATAL_ERROR "sanitizer report in the JVM test")
endif()
