// The movie entry point: file search, player choice, screen preparation and
// restoration.

#include "cutscene/movie.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "cutscene/cutscenes.h"
#include "cutscene/mveplayer.h"
#include "cutscene/oggplayer.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "io/mouse.h"
#include "menuui/mainhallmenu.h"

// Turns a movie name into a full-screen showing: movie_play looks the file up, opens the player
// for its extension, blacks out the screen, plays, then puts the cursor and menu music back. An
// index into this table doubles as a MOVIE_EXT_ value, so the order here and those constants must
// change together. Preparing and restoring the screen are a pair, reached only once a player has
// opened the movie.
static const char *Movie_ext_list[] = {".ogg", ".mve", ".avi", ".mpg"};

int movie_find_file(const char *name, char *path)
{
    if (!path || !name) {
        return -1;
    }
    char base[256];
    // Works on a copy, so the caller's name stays whole; "intro.v2.ogg" is searched for as
    // "intro".
    SAFE_STRCPY(base, name);
    char *dot = strchr(base, '.');
    if (dot) {
        *dot = '\0';
    }
    char found[CF_MAX_PATH_LENGTH];
    int size = 0;
    int offset = 0;
    // The 4 must match the number of entries in Movie_ext_list.
    const int index = cf_find_file_ext_list(base, 4, Movie_ext_list, CF_TYPE_ANY, CF_MAX_PATH_CHARS, found, &size,
                                            &offset);
    if (index < 0) {
        return -1;
    }
    // A packed ".avi" or ".mpg" cannot be handed to anything: it counts as
    // missing.
    if ((index == MOVIE_EXT_AVI || index == MOVIE_EXT_MPG) && offset != 0) {
        return -1;
    }
    engine_strlcpy(path, found, CF_MAX_PATH_LENGTH);
    return index;
}

// Black screen, no cursor, menu music paused.
static void movie_prepare_screen()
{
    main_hall_pause();
    // A count rather than a flag, so movie_restore_screen has to undo it exactly once.
    mouse_hidden++;
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    gr_set_color(0, 0, 0);
    if (gr_screen.gf_set_clear_color) {
        gr_screen.gf_set_clear_color(0, 0, 0);
    }
    if (gr_screen.gf_zbuffer_set) {
        gr_screen.gf_zbuffer_set(0);
    }
    if (gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    if (gr_screen.gf_flip) {
        gr_flip();
    }
    // The flip put the first cleared buffer on show; this blanks the one drawn to next.
    if (gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
}

static void movie_restore_screen()
{
    mouse_hidden--;
    main_hall_unpause();
}

bool movie_play(const char *name)
{
    if (game_is_campaign_mode()) {
        cutscene_mark_viewable(name);
    }
    if (Cmdline_nomovies || Cmdline_standalone) {
        return false;
    }
    char path[CF_MAX_PATH_LENGTH];
    const int kind = movie_find_file(name, path);
    if (kind < 0) {
        return false;
    }
    if (kind == MOVIE_EXT_AVI || kind == MOVIE_EXT_MPG) {
        return true;
    }

    // The players search for the file themselves, under the caller's name.
    if (kind == MOVIE_EXT_MVE) {
        mvestream *stream = mve_open(name);
        if (!stream) {
            return false;
        }
        // Comes after the open, so the early return above leaves cursor and music untouched.
        movie_prepare_screen();
        mve_init();
        mve_play(stream);
        mve_shutdown();
        mve_close(stream);
    } else {
        movie_ogg *movie = movie_ogg_open(name);
        if (!movie) {
            return false;
        }
        movie_prepare_screen();
        movie_ogg_play(movie);
        movie_ogg_close(movie);
    }
    movie_restore_screen();
    return true;
}

bool movie_play_two(const char *name1, const char *name2)
{
    // Both results are stored first, because && on the calls themselves would skip the second
    // movie after a failed first.
    const bool first = movie_play(name1);
    const bool second = movie_play(name2);
    return first && second;
}
