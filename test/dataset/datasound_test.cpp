// The bundled sounds: "sounds.tbl" reads without a warning, and every file
// it names loads through the sound layer, every reader among them.
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/soundfile.h"
#include "species_defs/species_defs.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(BundledSounds, TableAndFilesLoad)
{
    testutil::ScopedHome home;
    unsetenv("CV2_DATA_ROOT");
    // The last argument 0 keeps a driver already chosen in the environment; the null one is only
    // the default.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const testutil::ChildResult r = testutil::run_in_child([] {
        const std::string exe = std::string(TEST_BINARY_DIR) + "/cv2.exe";
        if (cfile_init(exe.c_str(), nullptr) != 0) {
            fputs("the file layer did not start\n", stderr);
            exit(3);
        }
        species_init();
        // An empty list would let the flyby loop below pass without loading anything.
        ASSERT_FALSE(Species.empty());
        gamesnd_parse_soundstbl();
        EXPECT_EQ(parse_error_count, 0);
        EXPECT_EQ(parse_warning_count, 0);
        EXPECT_EQ(Num_game_sounds, MIN_GAME_SOUNDS + GAMESND_GROWTH);
        EXPECT_EQ(Num_interface_sounds, MIN_INTERFACE_SOUNDS + GAMESND_GROWTH);
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

        std::set<int> formats;
        std::set<int> widths;
        std::set<int> channels;
        // One index walks both tables: i equal to MIN_GAME_SOUNDS picks Snds_iface[0]. The
        // GAMESND_GROWTH slots counted above are not visited.
        for (int i = 0; i < MIN_GAME_SOUNDS + MIN_INTERFACE_SOUNDS; i++) {
            game_sound_entry *e = i < MIN_GAME_SOUNDS ? &Snds[i] : &Snds_iface[i - MIN_GAME_SOUNDS];
            EXPECT_NE(e->filename[0], '\0') << "row " << i;
            // The failure is already recorded; skipping the load lets the remaining rows still be
            // checked.
            if (!e->filename[0]) {
                continue;
            }
            const int slot = snd_load(e);
            ASSERT_GE(slot, 0) << e->filename;
            // The assertion above must come first, since a negative slot cast to size_t would
            // become a huge index.
            const sound &s = Loaded_sounds[(size_t)slot];
            formats.insert(s.info.format);
            widths.insert(s.info.bits);
            channels.insert(s.info.n_channels);
            EXPECT_GT(s.duration, 0) << e->filename;
        }
        // Exact set equality fails both when a kind is missing from the bundled files and when an
        // unexpected one appears.
        EXPECT_EQ(formats, (std::set<int>{WAVE_FORMAT_PCM, WAVE_FORMAT_ADPCM, WAVE_FORMAT_VORBIS}));
        EXPECT_EQ(widths, (std::set<int>{4, 8, 16}));
        EXPECT_EQ(channels, (std::set<int>{1, 2}));
        for (species_info &s : Species) {
            EXPECT_GE(snd_load(&s.snd_flyby_fighter), 0) << s.species_name;
            EXPECT_GE(snd_load(&s.snd_flyby_bomber), 0) << s.species_name;
        }
        EXPECT_GT(gamesnd_play_interface_sound(0), 0);
        snd_close();
        // Expectations that fail in the child are recorded only in its own process, so the exit
        // status carries them to the parent: 2 here, 3 when the file layer did not start.
        if (::testing::Test::HasFailure()) {
            exit(2);
        }
    });
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

}  // namespace
