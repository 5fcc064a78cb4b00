// What the mission screens share: the interface palette and the screen music;
// the loadout parts keep placeholder bodies until they are built.

#include "missionui/missionscreencommon.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "gamesnd/eventmusic.h"
#include "io/timer.h"
#include "palman/palman.h"
#include "sound/audiostr.h"

#include <cstring>
#include <strings.h>

stored_loadout Stored_loadout;

void common_select_close()
{
    ENGINE_STUB();
}

void common_apply_stored_loadout()
{
    ENGINE_STUB();
}

// ---------------------------------------------------------------------------
// Interface palette and screen music

char Common_interface_palette_name[33] = "";
int Common_interface_palette = -1;
int Common_music_start_time = 0;
int Brief_music_stream = -1;

void common_set_interface_palette(const char *name)
{
    if (!name) {
        name = "palette01";
    }
    if (Common_interface_palette >= 0 && !strcasecmp(name, Common_interface_palette_name)) {
        return;
    }
    engine_strlcpy(Common_interface_palette_name, name, sizeof(Common_interface_palette_name));
    if (Common_interface_palette >= 0) {
        bm_release(Common_interface_palette);
        Common_interface_palette = -1;
    }
}

void common_free_interface_palette()
{
    if (Common_interface_palette >= 0) {
        bm_release(Common_interface_palette);
        Common_interface_palette = -1;
    }
    palette_restore();
}

void common_music_init(int slot)
{
    if (Cmdline_nomusic || slot < 0 || slot >= NUM_SCORES) {
        return;
    }
    if (Mission_music[slot] < 0) {
        if (Num_menu_music_tracks <= 0) {
            return;
        }
        Mission_music[slot] = 0;
    }
    const int track = Mission_music[slot];
    if (track >= Num_menu_music_tracks) {
        return;
    }
    if (Brief_music_stream < 0) {
        Brief_music_stream = Event_music_streams.open(Menu_music_tracks[track].filename, ASF_EVENTMUSIC);
    }
    Common_music_start_time = timestamp(2500);
}

void common_music_do()
{
    if (Cmdline_nomusic) {
        return;
    }
    if (Common_music_start_time != 0 && timestamp_passed(Common_music_start_time)) {
        Common_music_start_time = 0;
        if (Brief_music_stream >= 0 && !Event_music_streams.is_playing(Brief_music_stream)) {
            Event_music_streams.play(Brief_music_stream, Event_music_volume, 1);
        }
    }
}

void common_music_close()
{
    if (Cmdline_nomusic || Num_menu_music_tracks <= 0) {
        return;
    }
    if (Brief_music_stream >= 0) {
        Event_music_streams.close(Brief_music_stream, 1);
    }
    Brief_music_stream = -1;
}
