// "music.tbl": soundtrack sections in both forms, pattern lines, menu music,
// the limits, and the lookups over what was read.
//
// Input: the text of "music.tbl".
//
// What must hold: no read or write outside the tables (the sanitizers watch
// them); at most 30 soundtracks and 30 menu tracks; at most 14 patterns per
// soundtrack; every name and file name stays terminated within its 32 bytes.
#include "fuzz_util.h"

#include "gamesnd/eventmusic.h"
#include "sound/ds.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *field)
{
    return memchr(field, '\0', MUSIC_NAME_LENGTH) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    // The reader only asks whether the sound layer is open; no device is needed.
    Ds_initialized = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    const std::string path = fuzz_user_dir() + "/data/tables/music.tbl";
    fuzz_write_file(path, text.data(), text.size());
    fuzz_rebuild_index();

    event_music_close();
    try {
        event_music_init();
    } catch (const fuzz_fatal &) {
    }
    fuzz_check(Num_soundtracks >= 0 && Num_soundtracks <= MAX_SOUNDTRACKS, "too many soundtracks");
    fuzz_check(Num_menu_music_tracks >= 0 && Num_menu_music_tracks <= MAX_SPOOLED_MUSIC, "too many menu tracks");
    for (int i = 0; i < Num_soundtracks; i++) {
        const soundtrack_entry &st = Soundtracks[i];
        fuzz_check(st.num_patterns >= 0 && st.num_patterns <= MAX_PATTERNS, "too many patterns");
        fuzz_check(terminated(st.name), "a soundtrack name is not terminated");
        for (int p = 0; p < MAX_PATTERNS; p++) {
            fuzz_check(terminated(st.pattern_fnames[p]), "a pattern file name is not terminated");
        }
        fuzz_check(event_music_get_soundtrack_index(st.name) <= i, "the look-up passed over its soundtrack");
    }
    for (int i = 0; i < Num_menu_music_tracks; i++) {
        fuzz_check(terminated(Menu_music_tracks[i].name) && terminated(Menu_music_tracks[i].filename),
                   "a menu track field is not terminated");
        fuzz_check(event_music_find_menu_track(Menu_music_tracks[i].name) <= i, "the look-up passed over its track");
    }
    return 0;
}
