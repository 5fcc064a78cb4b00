/*
 * Makes a sounds table out of copies of one sox tone, and tells which files were played by
 * comparing the signatures on the sound channels with those already reported. The table has to be
 * written before a PlayedSounds is constructed, since the constructor parses it. From then on
 * started() walks the channels and looks each new signature's sound up in Loaded_sounds, and seen_
 * carries what was reported from one call to the next.
 */
#include "support/played_sounds.h"

#include <gtest/gtest.h>

#include "gamesnd/gamesnd.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "species_defs/species_defs.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/test_util.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace testutil {

namespace {

// One half-second tone, made once a run (and again should a test have
// cleared the temporary folders).
std::string made_tone()
{
    // The folder is static so that the tone outlives the call; the path handed out points into it.
    static std::unique_ptr<TempDir> folder;
    static std::string path;
    if (path.empty() || !std::filesystem::exists(path)) {
        folder = std::make_unique<TempDir>();
        const std::string out = folder->path() + "/tone.wav";
        ChildResult r = run_program("/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-e",
                                                      "signed-integer", out, "synth", "0.5", "sine", "440"});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        // A failed sox run leaves the path empty, so the next call tries again and the caller's
        // ASSERT stops it.
        path = r.exit_status == 0 ? out : "";
    }
    return path;
}

std::string lower(const char *name)
{
    std::string out = name ? name : "";
    for (char &ch : out) {
        // Through unsigned char, because tolower is undefined for negative values other than EOF.
        ch = (char)std::tolower((unsigned char)ch);
    }
    return out;
}

}  // namespace

std::string PlayedSounds::game_file(int n)
{
    return n >= 0 && n < Num_game_sounds && Snds ? lower(Snds[n].filename) : "";
}

std::string PlayedSounds::interface_file(int n)
{
    return n >= 0 && n < Num_interface_sounds && Snds_iface ? lower(Snds_iface[n].filename) : "";
}

void write_tone_sounds(const std::string &game_root, const std::vector<std::string> &species, int game_rows,
                       int interface_rows)
{
    namespace fs = std::filesystem;
    const std::string tone = made_tone();
    // ASSERT returns from this function only, so a caller goes on after the failure.
    ASSERT_FALSE(tone.empty());
    fs::create_directories(game_root + "/data/sounds");
    fs::create_directories(game_root + "/data/tables");
    std::string table = "#Game Sounds Start\n";
    for (int i = 0; i < game_rows; i++) {
        const std::string name = "g" + std::to_string(i) + ".wav";
        fs::copy_file(tone, game_root + "/data/sounds/" + name, fs::copy_options::overwrite_existing);
        table += "$Name: " + std::to_string(i) + " " + name + ", 0, 0.5, 0\n";
    }
    table += "#Game Sounds End\n#Interface Sounds Start\n";
    for (int i = 0; i < interface_rows; i++) {
        const std::string name = "i" + std::to_string(i) + ".wav";
        fs::copy_file(tone, game_root + "/data/sounds/" + name, fs::copy_options::overwrite_existing);
        table += "$Name: " + std::to_string(i) + " " + name + ", 0, 0.5, 0\n";
    }
    table += "#Interface Sounds End\n#Flyby Sounds Start\n";
    std::vector<std::string> names = species;
    if (names.empty()) {
        for (const species_info &s : Species) {
            names.push_back(s.species_name);
        }
    }
    for (const std::string &name : names) {
        for (int kind = 0; kind < 2; kind++) {  // fighters, then bombers
            // Flyby rows borrow g0.wav, which is written only when game_rows is at least 1.
            table += "$" + name + ": 0 g0.wav, 0, 0.5, 0\n";
        }
    }
    table += "#Flyby Sounds End\n";
    write_file(game_root + "/data/tables/sounds.tbl", table);
}

PlayedSounds::PlayedSounds()
{
    // Set before snd_init, as OpenAL reads its driver choice when it starts up.
    if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    if (!snd_is_initialized()) {
        ok_ = snd_init(0, 0, 44100, 16) == 1;
    } else {
        ok_ = true;
    }
    gamesnd_parse_soundstbl();
    // Marks whatever the channels already hold as seen, so the first started() reports only later
    // plays.
    clear();
}

PlayedSounds::~PlayedSounds()
{
    gamesnd_close();
    snd_close();
    Loaded_sounds.clear();
}

std::vector<std::string> PlayedSounds::started()
{
    std::vector<std::string> out;
    for (int c = 0; c < Ds_channel_count; c++) {
        const ds_channel &ch = Ds_channels[c];
        if (ch.sig < 0 || seen_.count(ch.sig)) {
            continue;
        }
        // Marked before the lookup: a play whose sound is not in Loaded_sounds is passed over for
        // good, not retried.
        seen_.insert(ch.sig);
        for (const sound &s : Loaded_sounds) {
            if (s.sig == ch.snd_id && (s.flags & SND_F_USED)) {
                out.push_back(lower(s.filename));
            }
        }
    }
    return out;
}

}  // namespace testutil
