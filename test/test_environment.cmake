# Read by CTest after the discovered test lists: headless tests run on SDL's
# dummy drivers and OpenAL's null output; GL tests keep the display they are
# given.
#
# In the sanitizer build (sanitizer_environment.cmake, generated, read first)
# every test also gets the sanitizer options. Tests of allocation failure
# (SANITIZER_ALLOC_FAILURE_TESTS: suites or single tests) ask for more than
# any allocator can give and check the engine's answer to a null result: for
# them the allocator returns null instead of reporting the request (as it
# does for anything above 4 GiB, where a plain allocator may still succeed
# thanks to overcommit), and its notes about it go to files under the build
# folder, not to the stderr the tests compare. Their other findings still end
# the test with status 86.
set(SANITIZER_ALLOC_FAILURE_TESTS Memory Batcher.FailedAllocationIsAVerifyFailure)

function(sanitizer_environment test out)
    set(env "")
    if(DEFINED SANITIZER_ASAN_OPTIONS)
        set(asan "${SANITIZER_ASAN_OPTIONS}")
        string(REGEX REPLACE "\\..*" "" suite "${test}")
        string(REGEX REPLACE ".*/" "" suite "${suite}")
        list(FIND SANITIZER_ALLOC_FAILURE_TESTS "${suite}" by_suite)
        list(FIND SANITIZER_ALLOC_FAILURE_TESTS "${test}" by_name)
        if(NOT by_suite EQUAL -1 OR NOT by_name EQUAL -1)
            string(APPEND asan ":allocator_may_return_null=1:max_allocation_size_mb=4096:log_path=${SANITIZER_LOG_DIR}/alloc-failure")
        endif()
        list(APPEND env "ASAN_OPTIONS=${asan}" ${SANITIZER_OTHER_ENV})
    endif()
    set(${out} "${env}" PARENT_SCOPE)
endfunction()

foreach(test IN LISTS engine_tests_TESTS lowlayer_tests_TESTS)
    sanitizer_environment("${test}" sanitizer_env)
    set(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ${sanitizer_env})
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${env}")
endforeach()
foreach(test IN LISTS gl_tests_TESTS)
    sanitizer_environment("${test}" sanitizer_env)
    # The sanitizer build keeps the GL driver libraries loaded (see
    # test/sanitizer/keep_loaded.c) and has leak options of its own.
    if(SANITIZER_GL_ENV)
        list(FILTER sanitizer_env EXCLUDE REGEX "^LSAN_OPTIONS=")
        list(APPEND sanitizer_env "${SANITIZER_GL_ENV}")
    endif()
    set(env ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ${sanitizer_env})
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${env}")
endforeach()
# Tests that drive a real window with synthetic keys and clicks need the
# display's input focus to themselves: suites named RealWindow* run alone
# (any other test's new window can take the focus from them).
foreach(test IN LISTS gl_tests_TESTS)
    if(test MATCHES "^RealWindow")
        set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
