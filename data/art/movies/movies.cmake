# The movies of the set, filmed by our own engine: scenefilm plays a staged
# mission of art/movies on the finished data set (everything listed so far
# but the missions, pilots and voices, which a film does not read) under a
# private virtual display, the OpenGL renderer's frame dump writes its
# frames, sox makes the music and the frames and music are encoded:
#   - "intro.ogg", the start-up movie: Ogg Theora with Vorbis by ffmpeg;
#   - "patrol.mve", the cutscene "Night Patrol": MVE by our writer mvegen.
find_program(ENGINE_FFMPEG ffmpeg REQUIRED)
find_program(ENGINE_XVFB Xvfb REQUIRED)
file(MAKE_DIRECTORY ${DATA_OUT}/movies)

set(FILM_INPUTS ${DATA_OUTPUTS})
list(FILTER FILM_INPUTS EXCLUDE REGEX "/data/(missions|players|voice)/")
set(FILM_ENV ${CMAKE_COMMAND} -E env SCENEFILM=$<TARGET_FILE:scenefilm> MVEGEN=$<TARGET_FILE:mvegen>
    DATA_ROOT=${CMAKE_BINARY_DIR} XVFB=${ENGINE_XVFB} SOX=${ENGINE_SOX} FFMPEG=${ENGINE_FFMPEG})
set(FILM_SCRIPTS ${ART}/movies/film.sh ${ART}/movies/music.sh)

add_custom_command(OUTPUT ${DATA_OUT}/movies/intro.ogg
    COMMAND ${FILM_ENV} sh ${ART}/movies/intro.sh ${DATA_OUT}/movies/intro.ogg
    DEPENDS scenefilm ${ART}/movies/intro.sh ${ART}/movies/intro_scene.cv2 ${FILM_SCRIPTS} ${FILM_INPUTS}
    COMMENT "Filming the movie intro.ogg"
    VERBATIM)
add_custom_command(OUTPUT ${DATA_OUT}/movies/patrol.mve
    COMMAND ${FILM_ENV} sh ${ART}/movies/patrol.sh ${DATA_OUT}/movies/patrol.mve
    DEPENDS scenefilm mvegen ${ART}/movies/patrol.sh ${ART}/movies/patrol_scene.cv2 ${FILM_SCRIPTS} ${FILM_INPUTS}
    COMMENT "Filming the movie patrol.mve"
    VERBATIM)
list(APPEND DATA_OUTPUTS ${DATA_OUT}/movies/intro.ogg ${DATA_OUT}/movies/patrol.mve)
