# The credits screen's slide show: all 46 pictures at both resolutions,
# drawn by credits.sh in four parts that can be drawn side by side.
set(CREDITS_OUTPUTS)
foreach(part "0;11" "12;23" "24;35" "36;45")
    list(GET part 0 first)
    list(GET part 1 last)
    set(part_outputs)
    foreach(n RANGE ${first} ${last})
        if(n LESS 10)
            set(n 0${n})
        endif()
        list(APPEND part_outputs ${DATA_INTERFACE}/CrIm${n}.pcx ${DATA_INTERFACE}/2_CrIm${n}.pcx)
    endforeach()
    add_custom_command(OUTPUT ${part_outputs}
        COMMAND ${ART_ENV} sh ${ART}/credits.sh ${DATA_INTERFACE} ${first} ${last}
        DEPENDS ${ART}/credits.sh
        COMMENT "Drawing the credits pictures ${first} to ${last}"
        VERBATIM)
    list(APPEND CREDITS_OUTPUTS ${part_outputs})
endforeach()
list(APPEND DATA_OUTPUTS ${CREDITS_OUTPUTS})
