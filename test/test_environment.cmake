# Read by CTest after the discovered test lists: headless tests run on SDL's
# dummy drivers and OpenAL's null output; GL tests keep the display they are
# given.
foreach(test IN LISTS engine_tests_TESTS)
    set_tests_properties("${test}" PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
endforeach()
foreach(test IN LISTS gl_tests_TESTS)
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endforeach()
# Tests that drive a real window with synthetic keys and clicks need the
# display's input focus to themselves: suites named RealWindow* run alone
# (any other test's new window can take the focus from them).
foreach(test IN LISTS gl_tests_TESTS)
    if(test MATCHES "^RealWindow")
        set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
# Tests that read back the front buffer see what the display shows of their
# window; another test's window on top would show instead: suites named
# FrontBuffer* run alone.
foreach(test IN LISTS gl_tests_TESTS)
    if(test MATCHES "^FrontBuffer")
        set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
