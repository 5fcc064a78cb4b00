// Mission start, level set-up and close, and the page-in of a level with the
// loading screen that its progress lines drive.

#include "corvessan2/corvessan2.h"

#include "ai/ai.h"
#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "asteroid/asteroid.h"
#include "autopilot/autopilot.h"
#include "bmpman/bmpman.h"
#include "camera/camera.h"
#include "cmdline/cmdline.h"
#include "controlconfig/controlsconfig.h"
#include "controlconfig/hotkeyscreen.h"
#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/font.h"
#include "graphics/grbatch.h"
#include "hud/hud.h"
#include "hud/hudescort.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "math/staticrand.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "object/objcollide.h"
#include "object/object.h"
#include "object/objectsnd.h"
#include "observer/observer.h"
#include "parse/parselo.h"
#include "parse/sexp.h"
#include "particle/particle.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "radar/radar.h"
#include "ship/afterburner.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "starfield/starfield.h"
#include "stats/scoring.h"
#include "supernova/supernova.h"
#include "weapon/beam.h"
#include "weapon/flak.h"
#include "weapon/muzzleflash.h"
#include "weapon/shockwave.h"
#include "weapon/ssm.h"
#include "weapon/trails.h"
#include "weapon/weapon.h"

#include <cstdlib>
#include <ctime>

int Game_level_seed = 0;

// Kept by the flight frame; cleared here at every level start.
extern int Game_mp_self_destruct_done;
extern int Game_envmap_rendered;
extern int Game_level_envmap;

namespace {
// Player record flag set for every player of a multiplayer level.
const int PLAYER_FLAG_MULTI_LEVEL = 0x40;
// The progress count at which the loading animation shows its last frame.
const int LOADING_LAST_COUNT = 1250;
// Reason code of multi_request_quit after a failed mission load.
const int MULTI_QUIT_LOAD_FAILED = 3;
const int NETGAME_STATE_FROZEN = 4;

// The loading screen.
int Loading_background = -1;
anim *Loading_anim = nullptr;
anim_instance *Loading_stream = nullptr;
int Loading_last_frame = -1;
int Loading_last_bitmap = -1;
int Loading_screen_up = 0;

// Where the loading animation is drawn, per base resolution.
const int LOADING_ANIM_COORDS[2][2] = {{63, 316}, {101, 505}};

// Timestamps start again at their first value, whatever the depth of the
// clock's stops: the clock runs for the reset and is stopped again as often
// as it was.
void restart_timestamps()
{
    const int depth = game_clock_pause_depth;
    for (int i = 0; i < depth; i++) {
        GAME_CALL(game_clock_resume());
    }
    GAME_CALL(timestamp_reset());
    for (int i = 0; i < depth; i++) {
        GAME_CALL(game_clock_pause());
    }
}

int loading_frame_count()
{
    return Loading_anim ? Loading_anim->total_frames : 0;
}
}  // namespace

// ---------------------------------------------------------------- mission start

int game_mission_start_allowed(const char *filename)
{
    (void)filename;
    return 1;
}

int game_start_mission()
{
    GAME_CALL(mission_read_info(Current_mission_filename, &Mission_info, 0));

    if (!game_is_standalone()) {
        GAME_CALL(game_loading_screen_start());
    }

    GAME_CALL(game_level_init(-1));

    if (game_is_multiplayer() && Player) {
        Player->flags |= PLAYER_FLAG_MULTI_LEVEL;
        GAME_CALL(scoring_level_init_all_players());
    }

    GAME_CALL(game_busy_tick("** starting mission_load() **"));
    if (GAME_QUERY(mission_load(Current_mission_filename)) != 0) {
        // The loading screen must not outlive a failed start.
        if (Loading_screen_up) {
            GAME_CALL(game_loading_screen_close());
        }
        if (game_is_multiplayer()) {
            GAME_CALL(multi_request_quit(0, MULTI_QUIT_LOAD_FAILED, -1, -1));
        } else {
            GAME_CALL(popup(0, 1, XSTR("&Ok", 503), "Attempt to load the mission failed"));
            gameseq_post_event(GS_EVENT_MAIN_MENU);
        }
        return 0;
    }

    GAME_CALL(free_parse_text());

    GAME_CALL(game_busy_tick("** starting game_post_level_init() **"));
    GAME_CALL(game_post_level_init());
    return 1;
}

void game_level_init(int seed)
{
    GAME_CALL(game_busy_tick("** starting game_level_init() **"));

    if (seed == -1) {
        seed = game_is_multiplayer() ? netgame.rand_seed : (int)time(nullptr);
    }
    Game_level_seed = seed;
    srand((unsigned int)seed);
    if (game_is_multiplayer()) {
        GAME_CALL(seeded_rand_table_init());
    }

    frame_count = 0;
    cheats_enabled = 0;
    Cutscene_bar_flags = 0;
    Cutscene_bar_progress = 1.0f;
    View_bar_height = 0;
    Cutscene_bar_time = 1.0f;
    Fade_type = FI_NONE;
    Fade_time = 1.0f;
    gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 0.0f);

    Game_shudder_stamp = -1;
    GAME_CALL(batch_reset());

    if (!game_is_standalone() && !(game_is_multiplayer() && netgame.state == NETGAME_STATE_FROZEN)) {
        restart_timestamps();
    }

    GAME_CALL(obj_init());

    if (game_is_standalone()) {
        GAME_CALL(model_unload_all());
    } else {
        GAME_CALL(model_level_init());
        GAME_CALL(bm_page_in_start());
    }

    GAME_CALL(brief_common_init());
    GAME_CALL(weapon_level_init());
    GAME_CALL(nav_level_init());
    GAME_CALL(ai_level_init());
    GAME_CALL(ship_level_init());
    GAME_CALL(player_controls_level_reset());
    GAME_CALL(shipfx_split_level_init());

    Game_flash_red = 0.0f;
    Game_flash_green = 0.0f;
    Game_flash_blue = 0.0f;
    Sun_glare = 0.0f;
    Big_flash_intensity = 0.0f;
    Big_flash_stamp = 0;
    Big_flash_brightness = 0.0f;

    GAME_CALL(particle_init());
    GAME_CALL(fireball_level_init());
    GAME_CALL(debris_level_init());
    GAME_CALL(shield_hit_level_init());
    if (!game_is_standalone()) {
        GAME_CALL(radar_level_reset());
    }

    GAME_CALL(mission_goals_level_init());
    GAME_CALL(mission_log_init());
    GAME_CALL(messages_init());
    GAME_CALL(obj_snd_level_init());
    GAME_CALL(anim_level_init());
    GAME_CALL(shockwave_level_init());
    GAME_CALL(afterburner_reset_level());
    if (Player) {
        GAME_CALL(scoring_level_init(&Player->stats));
    }
    GAME_CALL(key_level_init());
    GAME_CALL(asteroid_level_init());
    GAME_CALL(control_config_clear_used());
    GAME_CALL(collide_sounds_reset());

    mission_time = 0;
    mission_not_started = 1;
    Mission_info.start_time = 0;

    GAME_CALL(observer_init());
    GAME_CALL(flak_level_init());
    GAME_CALL(awacs_level_init());
    GAME_CALL(beam_level_init());
    GAME_CALL(mflash_level_init());
    GAME_CALL(ssm_level_init());
    GAME_CALL(supernova_level_init());
    GAME_CALL(cameras_level_start());

    Game_mp_self_destruct_done = 0;

    GAME_CALL(shipfx_engine_wash_level_init());
    GAME_CALL(shipfx_fire_light_init());
    GAME_CALL(starfield_level_clear(1));
    GAME_CALL(neb2_level_init());
    GAME_CALL(lightning_level_init());

    game_frame_level_reset();
    game_level_started = 0;
    Campaign_end_after_supernova = 0;
    Game_envmap_rendered = 0;
    Game_level_envmap = -1;

    if (game_is_multiplayer() && Player) {
        Player->flags |= PLAYER_FLAG_MULTI_LEVEL;
        GAME_CALL(scoring_level_init_all_players());
    }
}

void game_post_level_init()
{
    GAME_CALL(hud_mission_init());
    GAME_CALL(hud_escort_rebuild(1));
    GAME_CALL(hotkey_level_init());
    GAME_CALL(starfield_post_level_init());
    GAME_CALL(neb2_level_setup());
    GAME_CALL(mission_training_init());
    GAME_CALL(asteroid_create_field());

    const int ambient = Mission_info.ambient_light_level;
    if (gr_screen.gf_set_ambient_light) {
        GAME_CALL(gr_screen.gf_set_ambient_light(ambient & 0xff, (ambient >> 8) & 0xff, (ambient >> 16) & 0xff));
    }

    if ((game_mode & GM_CAMPAIGN_MODE) && GAME_QUERY(red_alert_mission())) {
        GAME_CALL(red_alert_restore_wingman_status());
    }

    GAME_CALL(game_level_page_in());
}

void game_level_page_in()
{
    if (game_is_standalone()) {
        GAME_CALL(mission_fix_up_player_ai());
        GAME_CALL(level_page_in());
        return;
    }

    GAME_CALL(game_busy_tick("** setting up event music **"));
    GAME_CALL(event_music_level_init(-1));
    GAME_CALL(game_busy_tick("** unloading interface sounds **"));
    GAME_CALL(gamesnd_unload_interface_sounds());
    GAME_CALL(game_busy_tick("** preloading common game sounds **"));
    GAME_CALL(gamesnd_preload_common_sounds());
    if (Cmdline_snd_preload) {
        GAME_CALL(game_busy_tick("** preloading gameplay sounds **"));
        GAME_CALL(gamesnd_preload_gameplay_sounds());
    }
    GAME_CALL(game_busy_tick("** assigning sound environment for mission **"));
    GAME_CALL(ship_assign_sound_all());
    Game_sound_env.id = 3;
    Game_sound_env.volume = 0.2f;
    Game_sound_env.damping = 0.2f;
    Game_sound_env.decay = 1.0f;
    GAME_CALL(game_busy_tick("** fixing up player/ai stuff **"));
    GAME_CALL(mission_fix_up_player_ai());
    GAME_CALL(level_page_in());
    GAME_CALL(game_busy_tick("** finished with level_page_in() **"));
    if (Loading_screen_up) {
        GAME_CALL(game_loading_screen_close());
    }
}

void level_page_in()
{
    GAME_CALL(game_busy_tick("*** paging in ships ***"));
    GAME_CALL(ship_page_in());
    GAME_CALL(game_busy_tick("*** paging in weapons ***"));
    GAME_CALL(weapon_page_in());
    GAME_CALL(game_busy_tick("*** paging in various effects ***"));
    GAME_CALL(fireball_page_in());
    GAME_CALL(particle_page_in());
    GAME_CALL(debris_page_in());
    GAME_CALL(hud_page_in());
    GAME_CALL(radar_preload_bitmaps());
    GAME_CALL(mission_training_page_in());
    GAME_CALL(starfield_page_in());
    GAME_CALL(shockwave_page_in());
    GAME_CALL(shield_hit_page_in());
    GAME_CALL(asteroid_page_in());
    GAME_CALL(neb2_page_in());
    GAME_CALL(mflash_page_in());
    if (!low_mem) {
        GAME_CALL(message_pagein_voices());
    }
    if (!game_is_standalone()) {
        GAME_CALL(model_unload_unused());
        GAME_CALL(bm_page_in_stop());
    }
}

// ---------------------------------------------------------------- loading screen

void game_loading_screen_start()
{
    const bool hires = gr_screen.res == GR_1024;
    const char *name = hires ? Mission_info.load_screen_1024 : Mission_info.load_screen_640;
    Loading_background = name[0] ? GAME_QUERY(bm_load(name)) : -1;
    if (Loading_background < 0) {
        Loading_background = GAME_QUERY(bm_load(hires ? "2_LoadingBG" : "LoadingBG"));
    }

    Loading_anim = nullptr;
    Loading_stream = nullptr;
    GAME_CALL(Loading_anim = anim_load(hires ? "2_Loading.ani" : "Loading.ani"));
    if (Loading_anim) {
        GAME_CALL(Loading_stream = anim_start_frame_decoding(Loading_anim, 16));
    }
    Loading_last_frame = -1;
    Loading_last_bitmap = -1;
    Loading_screen_up = 1;
    mouse_hidden = 1;

    const int frames = loading_frame_count();
    const int ticks_per_call = frames > 0 ? LOADING_LAST_COUNT / frames + 1 : 1;
    GAME_CALL(game_busy_callback_set(game_loading_callback, ticks_per_call));
}

void game_loading_callback(int count)
{
    if (game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_NETWORKING)) {
        if (gameseq_get_state() == GS_STATE_MULTI_PAUSED) {
            GAME_CALL(multi_frame_paused());
        } else {
            GAME_CALL(multi_frame());
        }
    }

    const int frames = loading_frame_count();
    if (!Loading_stream || frames <= 0) {
        return;
    }
    int target = (int)((long long)count * frames / LOADING_LAST_COUNT) + 1;
    if (target > frames - 1) {
        target = frames - 1;
    }
    if (target < 0) {
        target = 0;
    }

    while (Loading_last_frame < target) {
        Loading_last_frame++;
        const int bitmap = GAME_QUERY(anim_get_next_frame_bitmap(Loading_stream));
        if (bitmap == -1) {
            break;
        }
        if (bitmap < 0) {
            Loading_last_bitmap = bitmap;
            break;
        }
        if (Loading_background >= 0 && gr_screen.gf_set_bitmap) {
            GAME_CALL(gr_screen.gf_set_bitmap(Loading_background, 0, 0, 1.0f));
            GAME_CALL(gr_draw_bitmap(0, 0, true));
        }
        if (gr_screen.gf_set_bitmap) {
            const int *xy = LOADING_ANIM_COORDS[gr_screen.res == GR_1024 ? 1 : 0];
            GAME_CALL(gr_screen.gf_set_bitmap(bitmap, 0, 0, 1.0f));
            GAME_CALL(gr_draw_bitmap(xy[0], xy[1], true));
        }
        if (Loading_last_bitmap >= 0 && Loading_last_bitmap != bitmap) {
            GAME_CALL(bm_release(Loading_last_bitmap));
        }
        Loading_last_bitmap = bitmap;
        GAME_CALL(gr_flip());
    }
}

void game_loading_screen_close()
{
    GAME_CALL(game_loading_callback(LOADING_LAST_COUNT));
    GAME_CALL(game_busy_callback_set(nullptr));
    mouse_hidden = 0;
    Loading_screen_up = 0;

    if (Loading_stream) {
        GAME_CALL(anim_stop_frame_decoding(Loading_stream));
        Loading_stream = nullptr;
    }
    if (Loading_anim) {
        GAME_CALL(anim_free(Loading_anim));
        Loading_anim = nullptr;
    }
    if (Loading_last_bitmap >= 0) {
        GAME_CALL(bm_release(Loading_last_bitmap));
        Loading_last_bitmap = -1;
    }
    if (Loading_background >= 0) {
        GAME_CALL(bm_release(Loading_background));
        Loading_background = -1;
    }
    GAME_CALL(common_free_interface_palette());
    GAME_CALL(gr_set_font(0));
}

// ---------------------------------------------------------------- level close

void game_level_close()
{
    GAME_CALL(mission_campaign_store_player_persistent());
    GAME_CALL(sexp_sound_level_close());
    GAME_CALL(event_music_level_close());
    GAME_CALL(game_stop_looped_sounds());
    GAME_CALL(snd_stop_all());
    GAME_CALL(obj_snd_level_close());
    GAME_CALL(gamesnd_unload_gameplay_sounds());
    GAME_CALL(anim_level_close());
    GAME_CALL(message_kill_all());
    GAME_CALL(shockwave_level_close());
    GAME_CALL(fireball_level_close());
    GAME_CALL(mission_goals_level_close());
    GAME_CALL(asteroid_level_close());
    GAME_CALL(jumpnode_level_close());
    GAME_CALL(flak_level_end());
    GAME_CALL(neb2_level_close());
    GAME_CALL(beam_level_end());
    GAME_CALL(mflash_level_close());
    GAME_CALL(briefs_free());
    GAME_CALL(cameras_close());
    GAME_CALL(subtitles_close());
    GAME_CALL(trail_free_all());
    GAME_CALL(audio_stream_unpause_all());
    game_level_started = 0;
}
