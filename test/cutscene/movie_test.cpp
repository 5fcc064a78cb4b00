// The movie entry point against real files in a temporary game tree and a
// ".bp" pack made by our pack writer: the extension order, ".avi" and ".mpg"
// loose and packed, the switches that turn movies off, the screen prepared
// and restored around a movie, and movie_play_two.

#include "cutscene/movie.h"

#include "cutscene/movie_fixture.h"
#include "cutscene/mveplayer.h"
#include "cutscene/mveplayer_internal.h"
#include "cutscene/oggplayer.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "io/mouse.h"
#include "mission/missioncampaign.h"
#include "supernova/supernova.h"

namespace {

using namespace movietest;

// The tests put real files into the temporary tree, have the file layer index them again, and then
// go through movie_find_file, movie_play, movie_play_two or the campaign's end. What happened is
// judged by the return value, by the calls the recording renderer kept, and by the MVE player's
// count of shown frames, which can still be read after a movie has ended. Movies are therefore
// given different numbers of frames where a test must tell which one ran last. Files written after
// the last rescan() are not in the index.
class MovieTest : public MovieTree {
protected:
    // Takes pairs of file name and content. They are staged in the scratch folder, outside the
    // game tree, so that they can be found only through the pack. The caller must rescan()
    // afterwards to have the pack indexed.
    void pack_movies(const std::vector<std::pair<std::string, std::string>> &files)
    {
        const std::string stage = scratch("stage");
        for (const auto &f : files) {
            testutil::write_file(stage + "/data/movies/" + f.first, f.second);
        }
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/bpwriter",
                                       {"-t", "1000", stage, game() + "/data/movies.bp"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }

    int find(const char *name, std::string *path = nullptr)
    {
        // Starts empty, so a lookup that writes no path gives "" to the caller, as the cases with
        // index -1 expect.
        char buf[CF_MAX_PATH_LENGTH] = "";
        const int r = movie_find_file(name, buf);
        if (path) {
            *path = buf;
        }
        return r;
    }
};

TEST_F(MovieTest, FindFileTriesTheExtensionsInOrder)
{
    const std::string mve = as_string(flat_mve(16, 1, 1, {0x000000}, 100));
    // In the game's root folder of the write location the extensions are
    // tried in order at one place.
    const std::string root = home_.path() + "/Library/MRV Zorevoze/";
    testutil::write_file(root + "both.mve", mve);
    // Three bytes are enough here: the lookup goes by name and does not check that the content is
    // a movie.
    testutil::write_file(root + "both.ogg", "ogg");
    testutil::write_file(movie_path("onlymve.mve"), mve);
    testutil::write_file(movie_path("clip.avi"), "avi");
    testutil::write_file(movie_path("clip2.mpg"), "mpg");
    testutil::write_file(movie_path("twin.avi"), "avi");
    testutil::write_file(movie_path("twin.mpg"), "mpg");
    pack_movies({{"packed.avi", "avi"}, {"packed2.mpg", "mpg"}, {"inpack.mve", mve}});
    rescan();

    struct Case {
        const char *name;
        int index;
        const char *path_end;
    };
    // An extension in the name asked for does not limit the search: "onlymve.avi" finds
    // onlymve.mve, and "both.mve" still gives the Ogg file. For a packed MVE the path is that of
    // the pack itself, while packed ".avi" and ".mpg" files count as not found.
    const Case cases[] = {
        {"both", MOVIE_EXT_OGG, "/both.ogg"},
        {"both.mve", MOVIE_EXT_OGG, "/both.ogg"},
        {"BOTH.MVE", MOVIE_EXT_OGG, "/both.ogg"},
        {"onlymve.avi", MOVIE_EXT_MVE, "/data/movies/onlymve.mve"},
        {"clip", MOVIE_EXT_AVI, "/data/movies/clip.avi"},
        {"clip2", MOVIE_EXT_MPG, "/data/movies/clip2.mpg"},
        {"twin", MOVIE_EXT_AVI, "/data/movies/twin.avi"},
        {"inpack", MOVIE_EXT_MVE, "/data/movies.bp"},
        {"packed", -1, ""},
        {"packed2", -1, ""},
        {"missing", -1, ""},
        {"", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        EXPECT_EQ(find(c.name, &path), c.index);
        if (c.index >= 0) {
            // Guards the subtraction below: the sizes are unsigned, so a path shorter than the
            // expected end would wrap round and make substr throw. Only the end is compared
            // because the temporary folder's name differs from run to run.
            ASSERT_GE(path.size(), strlen(c.path_end));
            EXPECT_EQ(path.substr(path.size() - strlen(c.path_end)), c.path_end);
        }
    }
    // Without a buffer for the path the answer is -1, even for a name that was found above.
    EXPECT_EQ(movie_find_file("both", nullptr), -1);
}

TEST_F(MovieTest, PlayPreparesTheScreenAndRestoresIt)
{
    write_movie("flat.mve", flat_mve(16, 2, 2, {0x102030, 0x405060, 0x708090}, 100));
    testutil::write_file(movie_path("loose.avi"), "avi");
    pack_movies({{"packed.avi", "avi"}});
    rescan();
    const int hidden = mouse_hidden;

    // Forgets the calls made while the fixture set the screen up, so that the sequence below
    // starts with the movie's own.
    recording_renderer::clear();
    EXPECT_TRUE(movie_play("flat.mve"));
    EXPECT_EQ(mouse_hidden, hidden);
    const std::vector<std::string> names = recording_renderer::names();
    // Must stop the test when it fails, since begin() + 6 would otherwise run past the end of a
    // shorter list.
    ASSERT_GE(names.size(), 6u);
    // The preparation clears on both sides of its flip, which blanks both buffers of a
    // double-buffered screen before the first frame is drawn.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"gf_reset_clip", "gf_set_clear_color", "gf_zbuffer_set", "gf_clear",
                                        "gf_flip", "gf_clear"}));
    const recorded_call *clear_color = recording_renderer::last("gf_set_clear_color");
    ASSERT_NE(clear_color, nullptr);
    EXPECT_EQ(clear_color->args, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(recording_renderer::last("gf_zbuffer_set")->args, (std::vector<double>{0}));
    EXPECT_EQ(gr_screen.current_color.red, 0);
    // The preparation's flip and one per frame.
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1 + 3);
    EXPECT_EQ(mve_get_player_info().frames_shown, 3);

    // A name asked for in capitals plays the same file.
    recording_renderer::clear();
    EXPECT_TRUE(movie_play("FLAT.MVE"));
    EXPECT_EQ(mve_get_player_info().frames_shown, 3);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1 + 3);

    // A loose ".avi" is accepted untouched; a packed one is missing.
    recording_renderer::clear();
    // The recorder is not cleared between these three plays, so the empty list below speaks for
    // the accepted ".avi" as well as for the two failures.
    EXPECT_TRUE(movie_play("loose"));
    EXPECT_FALSE(movie_play("packed"));
    EXPECT_FALSE(movie_play("missing"));
    EXPECT_TRUE(recording_renderer::calls().empty());
    EXPECT_EQ(mouse_hidden, hidden);
}

TEST_F(MovieTest, SwitchesAndFailedOpens)
{
    write_movie("flat.mve", flat_mve(16, 1, 1, {0x102030}, 100));
    // Both broken files are found by name and fail only when the player opens them, unlike a
    // missing file, which fails at the lookup.
    testutil::write_file(movie_path("broken.mve"), "not a movie at all, not even close to one");
    testutil::write_file(movie_path("broken2.ogg"), "OggS but no more");
    rescan();
    const int hidden = mouse_hidden;

    struct Case {
        const char *name;
        int nomovies, standalone, campaign;
        bool result;
    };
    // Campaign mode changes nothing in either direction: "flat" plays with and without it, and "no
    // movies" still refuses it. The standalone switch refuses on its own.
    const Case cases[] = {
        {"flat", 0, 0, 0, true},   {"flat", 0, 0, 1, true},     {"flat", 1, 0, 0, false},
        {"flat", 1, 0, 1, false},  {"flat", 0, 1, 0, false},    {"broken", 0, 0, 0, false},
        {"broken2", 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.nomovies) + std::to_string(c.standalone) +
                     std::to_string(c.campaign));
        Cmdline_nomovies = c.nomovies;
        Cmdline_standalone = c.standalone;
        game_mode = c.campaign ? GM_CAMPAIGN_MODE : 0;
        // Cleared for each case, or the calls of a movie that played would be counted against the
        // next refusal.
        recording_renderer::clear();
        EXPECT_EQ(movie_play(c.name), c.result);
        if (!c.result) {
            // Nothing on the screen was touched.
            EXPECT_TRUE(recording_renderer::calls().empty());
        }
        EXPECT_EQ(mouse_hidden, hidden);
    }
}

TEST_F(MovieTest, PlayTwoAlwaysTriesTheSecond)
{
    // Two frames here and one in "two", so the frame count names the movie that ran last.
    write_movie("one.mve", flat_mve(16, 1, 1, {0x102030, 0x102030}, 100));
    write_movie("two.mve", flat_mve(16, 1, 1, {0x405060}, 100));
    rescan();
    recording_renderer::clear();
    EXPECT_FALSE(movie_play_two("missing", "two"));
    EXPECT_EQ(mve_get_player_info().frames_shown, 1);  // the second one ran
    // The result is true only when both movies play. Here "one" ran and "missing" never reached
    // the player, so the count stays at the two frames of "one".
    EXPECT_FALSE(movie_play_two("one", "missing"));
    EXPECT_EQ(mve_get_player_info().frames_shown, 2);
    EXPECT_TRUE(movie_play_two("two", "one"));
    EXPECT_EQ(mve_get_player_info().frames_shown, 2);
}

TEST_F(MovieTest, TheCampaignsEndPlaysItsTwoEndMovies)
{
    // The second movie tells by its frame count which one ran.
    write_movie("endpart1.mve", flat_mve(16, 1, 1, {0x102030}, 100));
    write_movie("endprt2a.mve", flat_mve(16, 1, 1, {0x405060, 0x405060}, 100));
    write_movie("endprt2b.mve", flat_mve(16, 1, 1, {0x708090, 0x708090, 0x708090}, 100));
    rescan();
    const int saved = Supernova_status;
    struct Case {
        int supernova_status;
        int frames_of_second;
    };
    // With status 0 the second movie is endprt2a, of two frames; with status 2 it is endprt2b, of
    // three. A count of 1 would mean that only endpart1 had run.
    const Case cases[] = {{0, 2}, {2, 3}};
    for (const Case &c : cases) {
        Supernova_status = c.supernova_status;
        // Empties the event queue, so the single pending event checked below comes from this case
        // and not from the one before.
        gameseq_init();
        mission_campaign_end();
        EXPECT_EQ(mve_get_player_info().frames_shown, c.frames_of_second) << c.supernova_status;
        // And back to the main hall.
        EXPECT_EQ(gameseq_get_pending_event_count(), 1) << c.supernova_status;
    }
    // Drops the event left by the last case, which would otherwise stay queued for later tests in
    // the same process.
    gameseq_init();
    Supernova_status = saved;
}

}  // namespace
