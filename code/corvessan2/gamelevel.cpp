// Mission start, level set-up and close, and the page-in of a level with the
// loading screen that its progress lines drive.

#include "corvessan2/corvessan2.h"
#include "corvessan2/gameframe_internal.h"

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
#include "particle/particle.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "radar/radar.h"
#include "sexp/sexp.h"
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
#include "corvessan2/gamelevel_internal.h"

#include <cstdlib>
#include <ctime>

// Holds the seed really handed to srand: game_level_init stores it after a request of -1 has been
// replaced, so a level can be repeated by passing this value back in.
int Game_level_seed = 0;
// Read in game_start_mission with a test for zero or more, so 0 is a valid fixed seed and a
// negative value means none.
int Game_mission_seed = -1;


namespace {
// Player record flag set for every player of a multiplayer level.
const int PLAYER_FLAG_MULTI_LEVEL = 0x40;
// The progress count at which the loading animation shows its last frame.
const int LOADING_LAST_COUNT = 1250;

// The loading screen.
int Loading_background = -1;
// Owned from game_loading_screen_start to game_loading_screen_close. Null when the file did not
// load, in which case the screen has no moving part.
anim *Loading_anim = nullptr;
// The decoder that walks through Loading_anim. It depends on that animation, so it is stopped
// before the animation is freed.
anim_instance *Loading_stream = nullptr;
// Index of the last frame asked from the stream, -1 before the first. It only grows while a screen
// is up, since the stream hands out its frames in order.
int Loading_last_frame = -1;
// The bitmap of the frame now on screen. It is kept until the next one has been drawn and is
// released then, or at the close.
int Loading_last_bitmap = -1;
// 1 from the end of the start's set-up to the close. It stays 0 with a stub renderer, and both
// callers of the close test it first.
int Loading_screen_up = 0;

// Where the loading animation is drawn, per base resolution.
const int LOADING_ANIM_COORDS[2][2] = {{63, 316}, {101, 505}};

// Timestamps start again at their first value, whatever the depth of the
// clock's stops: the clock runs for the reset and is stopped again as often
// as it was.
void restart_timestamps()
{
    // Read once before the loops, because both must run equally often: with a depth of 2 the clock
    // is resumed twice, reset, then paused twice. At depth 0 only the reset happens.
    const int depth = game_clock_pause_depth;
    for (int i = 0; i < depth; i++) {
        game_clock_resume();
    }
    timestamp_reset();
    for (int i = 0; i < depth; i++) {
        game_clock_pause();
    }
}

// Answers 0 when there is no animation, which callers must test before they divide by the count.
int loading_frame_count()
{
    return Loading_anim ? Loading_anim->total_frames : 0;
}
}  // namespace

// ---------------------------------------------------------------- mission start

int game_mission_start_allowed(const char *filename)
{
    (void)filename;
    // Accepts whatever name is given; the parameter takes no part in the answer.
    return 1;
}

// Returns 1 with the level loaded and paged in, or 0 when mission_load fails. On 0 the way out has
// already been requested here (a quit in multiplayer, the main menu event otherwise), so callers
// such as enter_briefing and enter_game_play only need to return.
int game_start_mission()
{
    // Comes first because the loading screen takes the names of its background from Mission_info.
    mission_read_info(Current_mission_filename, &Mission_info, 0);

    if (!game_is_standalone()) {
        game_loading_screen_start();
    }

    // -1 lets game_level_init choose the seed. This has to run before mission_load, as its steps
    // empty the tables that the mission then fills.
    game_level_init(-1);

    if (game_is_multiplayer() && Player) {
        Player->flags |= PLAYER_FLAG_MULTI_LEVEL;
        scoring_level_init_all_players();
    }

    game_busy_tick("** starting mission_load() **");
    // Has to follow game_level_init, which calls srand with the level's seed and would undo a
    // fixed seed set earlier.
    if (Game_mission_seed >= 0) {
        srand((unsigned int)Game_mission_seed);
        // The shift register runs through all its states: turn it until it
        // stands at its seed again, so its next value is its first.
        while (rand_lfsr() != 1) {
        }
        // In multiplayer game_level_init has just filled the table from the level's seed; clearing
        // the flag marks that content as out of date.
        seeded_rand_table_filled = 0;
    }
    // Any answer other than 0 is a failure.
    if (mission_load(Current_mission_filename) != 0) {
        // The loading screen must not outlive a failed start.
        if (Loading_screen_up) {
            // Closing it also shows the mouse pointer again and takes the progress callback away
            // before the popup below comes up.
            game_loading_screen_close();
        }
        if (game_is_multiplayer()) {
            // A multiplayer game is left through the network code's quit request, with the load
            // failure as its reason, not through a popup and a plain change to the main menu.
            multi_request_quit(0, -1, MULTI_QUIT_LOAD_FAILED, -1);
        } else {
            popup(0, 1, XSTR("&Ok", 503), "Attempt to load the mission failed");
            gameseq_post_event(GS_EVENT_MAIN_MENU);
        }
        return 0;
    }

    free_parse_text();

    game_busy_tick("** starting game_post_level_init() **");
    // Needs the loaded mission. Its last step pages the level in and closes the loading screen.
    game_post_level_init();
    return 1;
}


namespace {
// Puts the cutscene bars, the fade, the tint and the shudder back to rest and turns cheats off, so
// that nothing set in the previous mission carries over into this one.
void level_step_frame_state()
{
    game_frame_count = 0;
    cheats_enabled = 0;
    Cutscene_bar_flags = 0;
    Cutscene_bar_progress = 1.0f;
    View_bar_height = 0;
    Cutscene_bar_time = 1.0f;
    Fade_type = FI_NONE;
    Fade_time = 1.0f;
    gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 0.0f);
    Game_shudder_stamp = -1;
}

void level_step_timestamps()
{
    // A frozen netgame keeps its clock: the other machines still count on it.
    if (!(game_is_multiplayer() && netgame.state == NETGAME_STATE_FROZEN)) {
        restart_timestamps();
    }
}

// Clears the screen flashes and the sun glare, so that a level left in the middle of a flash does
// not start the next one with it.
void level_step_flash_state()
{
    Game_flash_red = 0.0f;
    Game_flash_green = 0.0f;
    Game_flash_blue = 0.0f;
    Sun_glare = 0.0f;
    Big_flash_intensity = 0.0f;
    Big_flash_stamp = 0;
    Big_flash_brightness = 0.0f;
}

// Covers the local player's record only; level_step_multi_players does the whole list in a network
// game. Player may be null here, hence the test.
void level_step_player_score()
{
    if (Player) {
        scoring_level_init(&Player->stats);
    }
}

void level_step_mission_clock()
{
    mission_time = 0;
    mission_not_started = 1;
    // mission_read_info has run before the level start in game_start_mission, so this replaces
    // whatever start time Mission_info held after it.
    Mission_info.start_time = 0;
}

// Exists because a step's function takes no arguments; this one supplies the 1.
void level_step_starfield()
{
    starfield_level_clear(1);
}

void level_step_frame_level()
{
    Game_mp_self_destruct_done = 0;
    game_frame_level_reset();
    game_level_started = 0;
    // game_process_event reads this flag when the debriefing is asked for. Left set, it could send
    // the next mission of the shipped campaign to the end of the campaign.
    Campaign_end_after_supernova = 0;
    Game_envmap_rendered = 0;
    Game_level_envmap = -1;
}

void level_step_multi_players()
{
    // Player is tested as well as the mode, since the flag is written through it.
    if (game_is_multiplayer() && Player) {
        Player->flags |= PLAYER_FLAG_MULTI_LEVEL;
        scoring_level_init_all_players();
    }
}

void level_step_escort()
{
    hud_escort_rebuild(1);
}

// Unpacks the mission's light level, which holds red in the lowest byte, then green, then blue. A
// value of 0x804020 gives red 0x20, green 0x40 and blue 0x80, that is 32, 64 and 128.
void level_step_ambient_light()
{
    const int ambient = Mission_info.ambient_light_level;
    // The renderer's function table may lack this entry, so it is tested before the call.
    if (gr_screen.gf_set_ambient_light) {
        gr_screen.gf_set_ambient_light(ambient & 0xff, (ambient >> 8) & 0xff, (ambient >> 16) & 0xff);
    }
}

// Wingmen are carried over only in a campaign and only into a red alert mission. It is a
// post-level step because the ships to restore must already have been read from the mission.
void level_step_red_alert()
{
    if (game_is_campaign_mode() && red_alert_mission()) {
        red_alert_restore_wingman_status();
    }
}

void level_step_music()
{
    event_music_level_init(-1);
}

// Gives the ships their sounds and fills the sound environment that enter_game_play hands to the
// sound system when the flight begins.
void level_step_sound_env()
{
    ship_assign_sound_all();
    Game_sound_env.id = 3;
    Game_sound_env.volume = 0.2f;
    Game_sound_env.damping = 0.2f;
    Game_sound_env.decay = 1.0f;
}

void level_step_gameplay_sounds()
{
    if (Cmdline_snd_preload) {
        // The progress line is sent from here, and the step's table entry has none, so that it
        // shows only when preloading is switched on.
        game_busy_tick("** preloading gameplay sounds **");
        gamesnd_preload_gameplay_sounds();
    }
}

void level_step_sound_close()
{
    // Looped sounds go first, through the function that also forgets the handles of the subspace
    // loops. With snd_stop_all alone those handles would stay set and start_subspace_ambience
    // would take the loops for running.
    game_stop_looped_sounds();
    snd_stop_all();
}

void level_step_started()
{
    game_level_started = 0;
}

// Runs a table from top to bottom, leaving out the steps whose flags do not fit this kind of
// program. A step without flags runs everywhere; one with both flags would never run.
void run_level_steps(const game_level_step *steps, int count)
{
    // Asked once, so that all steps of a run are filtered by the same answer.
    const bool standalone = game_is_standalone() != 0;
    for (int i = 0; i < count; i++) {
        const game_level_step &step = steps[i];
        if ((step.flags & GAME_STEP_NOT_STANDALONE) && standalone) {
            continue;
        }
        if ((step.flags & GAME_STEP_STANDALONE_ONLY) && !standalone) {
            continue;
        }
        // A standalone server shows no progress.
        if (step.busy_line && !standalone) {
            game_busy_tick(step.busy_line);
        }
        // Called without a null test, so every table entry must name a function.
        step.run();
    }
}
}  // namespace

// The level start of every module. The order is the contract: the clock
// restarts before anything takes a timestamp, and the object, model and
// bitmap tables are empty before the modules that hold objects, models or
// bitmaps start over.
const game_level_step Game_level_init_steps[] = {
    {"frame_state", level_step_frame_state, 0, nullptr},
    {"batch_reset", batch_reset, 0, nullptr},
    {"timestamps", level_step_timestamps, GAME_STEP_NOT_STANDALONE, nullptr},
    {"obj_init", obj_init, 0, nullptr},
    {"model_unload_all", model_unload_all, GAME_STEP_STANDALONE_ONLY, nullptr},
    {"model_level_init", model_level_init, GAME_STEP_NOT_STANDALONE, nullptr},
    {"bm_page_in_start", bm_page_in_start, GAME_STEP_NOT_STANDALONE, nullptr},
    {"brief_common_init", brief_common_init, 0, nullptr},
    {"weapon_level_init", weapon_level_init, 0, nullptr},
    {"nav_level_init", nav_level_init, 0, nullptr},
    {"ai_level_init", ai_level_init, 0, nullptr},
    {"ship_level_init", ship_level_init, 0, nullptr},
    {"player_controls_level_reset", player_controls_level_reset, 0, nullptr},
    {"shipfx_split_level_init", shipfx_split_level_init, 0, nullptr},
    {"flash_state", level_step_flash_state, 0, nullptr},
    {"particle_init", particle_init, 0, nullptr},
    {"fireball_level_init", fireball_level_init, 0, nullptr},
    {"debris_level_init", debris_level_init, 0, nullptr},
    {"shield_hit_level_init", shield_hit_level_init, 0, nullptr},
    {"radar_level_reset", radar_level_reset, GAME_STEP_NOT_STANDALONE, nullptr},
    {"mission_goals_level_init", mission_goals_level_init, 0, nullptr},
    {"mission_log_init", mission_log_init, 0, nullptr},
    {"messages_init", messages_init, 0, nullptr},
    {"obj_snd_level_init", obj_snd_level_init, 0, nullptr},
    {"anim_level_init", anim_level_init, 0, nullptr},
    {"shockwave_level_init", shockwave_level_init, 0, nullptr},
    {"afterburner_reset_level", afterburner_reset_level, 0, nullptr},
    {"scoring_level_init", level_step_player_score, 0, nullptr},
    {"key_level_init", key_level_init, 0, nullptr},
    {"asteroid_level_init", asteroid_level_init, 0, nullptr},
    {"control_config_clear_used", control_config_clear_used, 0, nullptr},
    {"collide_sounds_reset", collide_sounds_reset, 0, nullptr},
    {"mission_clock", level_step_mission_clock, 0, nullptr},
    {"observer_init", observer_init, 0, nullptr},
    {"flak_level_init", flak_level_init, 0, nullptr},
    {"awacs_level_init", awacs_level_init, 0, nullptr},
    {"beam_level_init", beam_level_init, 0, nullptr},
    {"mflash_level_init", mflash_level_init, 0, nullptr},
    {"ssm_level_init", ssm_level_init, 0, nullptr},
    {"supernova_level_init", supernova_level_init, 0, nullptr},
    {"cameras_level_start", cameras_level_start, 0, nullptr},
    {"shipfx_engine_wash_level_init", shipfx_engine_wash_level_init, 0, nullptr},
    {"shipfx_fire_light_init", shipfx_fire_light_init, 0, nullptr},
    {"starfield_level_clear", level_step_starfield, 0, nullptr},
    {"neb2_level_init", neb2_level_init, 0, nullptr},
    {"lightning_level_init", lightning_level_init, 0, nullptr},
    {"frame_level", level_step_frame_level, 0, nullptr},
    {"multi_players", level_step_multi_players, 0, nullptr},
};
// Taken from the table's size, so a step can be added or removed without touching a count. The
// same holds for the other three tables.
const int Game_level_init_num_steps = (int)(sizeof(Game_level_init_steps) / sizeof(Game_level_init_steps[0]));

// After the mission is read: what needs the mission's ships and settings
// (the HUD's targets and escort list, the stars and nebula it names, the
// field around its ships), then the page-in of what the level uses.
const game_level_step Game_post_level_init_steps[] = {
    {"hud_mission_init", hud_mission_init, 0, nullptr},
    {"hud_escort_rebuild", level_step_escort, 0, nullptr},
    {"hotkey_level_init", hotkey_level_init, 0, nullptr},
    {"starfield_post_level_init", starfield_post_level_init, 0, nullptr},
    {"neb2_level_setup", neb2_level_setup, 0, nullptr},
    {"mission_training_init", mission_training_init, 0, nullptr},
    {"asteroid_create_field", asteroid_create_field, 0, nullptr},
    {"ambient_light", level_step_ambient_light, 0, nullptr},
    {"red_alert_restore_wingman_status", level_step_red_alert, 0, nullptr},
    {"game_level_page_in", game_level_page_in, 0, nullptr},
};
const int Game_post_level_init_num_steps =
    (int)(sizeof(Game_post_level_init_steps) / sizeof(Game_post_level_init_steps[0]));

// The page-in with its progress lines: the music and sounds of the level
// are set before the ships take their sounds, the player's AI is fixed up
// before the models and bitmaps are paged in.
const game_level_step Game_level_page_in_steps[] = {
    {"event_music_level_init", level_step_music, GAME_STEP_NOT_STANDALONE, "** setting up event music **"},
    {"gamesnd_unload_interface_sounds", gamesnd_unload_interface_sounds, GAME_STEP_NOT_STANDALONE,
     "** unloading interface sounds **"},
    {"gamesnd_preload_common_sounds", gamesnd_preload_common_sounds, GAME_STEP_NOT_STANDALONE,
     "** preloading common game sounds **"},
    {"gamesnd_preload_gameplay_sounds", level_step_gameplay_sounds, GAME_STEP_NOT_STANDALONE, nullptr},
    {"ship_assign_sound_all", level_step_sound_env, GAME_STEP_NOT_STANDALONE,
     "** assigning sound environment for mission **"},
    {"mission_fix_up_player_ai", mission_fix_up_player_ai, 0, "** fixing up player/ai stuff **"},
    {"level_page_in", level_page_in, 0, nullptr},
};
// level_page_in has to stay the last entry: it ends the bitmap page-in, so a later step that asks
// for bitmaps would come too late for it.
const int Game_level_page_in_num_steps = (int)(sizeof(Game_level_page_in_steps) / sizeof(Game_level_page_in_steps[0]));

// What goes when a level ends. The pilot's persistent state is stored first,
// while the level's variables still hold it; sounds stop before the level's
// sound tables are unloaded.
const game_level_step Game_level_close_steps[] = {
    {"mission_campaign_store_player_persistent", mission_campaign_store_player_persistent, 0, nullptr},
    {"sexp_sound_level_close", sexp_sound_level_close, 0, nullptr},
    {"event_music_level_close", event_music_level_close, 0, nullptr},
    {"snd_stop_all", level_step_sound_close, 0, nullptr},
    {"obj_snd_level_close", obj_snd_level_close, 0, nullptr},
    {"gamesnd_unload_gameplay_sounds", gamesnd_unload_gameplay_sounds, 0, nullptr},
    {"anim_level_close", anim_level_close, 0, nullptr},
    {"message_kill_all", message_kill_all, 0, nullptr},
    {"shockwave_level_close", shockwave_level_close, 0, nullptr},
    {"fireball_level_close", fireball_level_close, 0, nullptr},
    {"mission_goals_level_close", mission_goals_level_close, 0, nullptr},
    {"asteroid_level_close", asteroid_level_close, 0, nullptr},
    {"jumpnode_level_close", jumpnode_level_close, 0, nullptr},
    {"flak_level_end", flak_level_end, 0, nullptr},
    {"neb2_level_close", neb2_level_close, 0, nullptr},
    {"beam_level_end", beam_level_end, 0, nullptr},
    {"mflash_level_close", mflash_level_close, 0, nullptr},
    {"briefs_free", briefs_free, 0, nullptr},
    {"cameras_close", cameras_close, 0, nullptr},
    {"subtitles_close", subtitles_close, 0, nullptr},
    {"trail_free_all", trail_free_all, 0, nullptr},
    {"audio_stream_unpause_all", audio_stream_unpause_all, 0, nullptr},
    {"level_started", level_step_started, 0, nullptr},
};
const int Game_level_close_num_steps = (int)(sizeof(Game_level_close_steps) / sizeof(Game_level_close_steps[0]));

// A seed of -1 is a request to choose one and can therefore not be used as a fixed seed itself.
// The tables are run only after the random generator is seeded, because the modules' set-up may
// draw from it.
void game_level_init(int seed)
{
    game_busy_tick("** starting game_level_init() **");

    if (seed == -1) {
        // A network game takes the seed kept in its netgame record rather than the local time,
        // which would differ from one machine to the next.
        seed = game_is_multiplayer() ? netgame.rand_seed : (int)time(nullptr);
    }
    Game_level_seed = seed;
    srand((unsigned int)seed);
    if (game_is_multiplayer()) {
        // Filled after srand and only for network games.
        seeded_rand_table_init();
    }

    run_level_steps(Game_level_init_steps, Game_level_init_num_steps);
}

void game_post_level_init()
{
    run_level_steps(Game_post_level_init_steps, Game_post_level_init_num_steps);
}

void game_level_page_in()
{
    // A run within a run: this function is itself the last step of the post-level table, so the
    // page-in table is worked through before that outer run ends.
    run_level_steps(Game_level_page_in_steps, Game_level_page_in_num_steps);
    if (!game_is_standalone()) {
        game_busy_tick("** finished with level_page_in() **");
        // The screen may never have come up, as with a stub renderer, and then there is nothing to
        // close.
        if (Loading_screen_up) {
            game_loading_screen_close();
        }
    }
}

// Asks each module to bring in the bitmaps and models that the loaded mission uses. It needs the
// mission's ships and weapons to be known, so it cannot run before mission_load.
void level_page_in()
{
    game_busy_tick("*** paging in ships ***");
    ship_page_in();
    game_busy_tick("*** paging in weapons ***");
    weapon_page_in();
    game_busy_tick("*** paging in various effects ***");
    fireball_page_in();
    particle_page_in();
    debris_page_in();
    hud_page_in();
    radar_preload_bitmaps();
    mission_training_page_in();
    starfield_page_in();
    shockwave_page_in();
    shield_hit_page_in();
    asteroid_page_in();
    neb2_page_in();
    mflash_page_in();
    // Voices are left on disk when memory is low.
    if (!game_using_low_mem()) {
        message_pagein_voices();
    }
    // The counterpart of model_level_init and bm_page_in_start in the level start table, which a
    // standalone server leaves out too. It must follow every page-in call above, since a model not
    // yet asked for would count as unused.
    if (!game_is_standalone()) {
        model_unload_unused();
        bm_page_in_stop();
    }
}

// ---------------------------------------------------------------- loading screen

void game_loading_screen_start()
{
    // A stub renderer shows nothing. Returning before Loading_screen_up is set and the callback is
    // installed also keeps the close from being run for it.
    if (gr_screen.mode == GR_STUB) {
        return;
    }
    const bool hires = gr_screen.res == GR_1024;
    const char *name = hires ? Mission_info.load_screen_1024 : Mission_info.load_screen_640;
    // An empty name means that the mission brings no background of its own. That case and a named
    // file that fails to load both fall back to the standard background below.
    Loading_background = name[0] ? bm_load(name) : -1;
    if (Loading_background < 0) {
        Loading_background = bm_load(hires ? "2_LoadingBG" : "LoadingBG");
    }

    Loading_anim = nullptr;
    Loading_stream = nullptr;
    Loading_anim = anim_load(hires ? "2_Loading.ani" : "Loading.ani");
    if (Loading_anim) {
        Loading_stream = anim_start_frame_decoding(Loading_anim, 16);
    }
    // Start again at -1, so that the first call decodes frame 0 and finds no earlier bitmap to
    // release.
    Loading_last_frame = -1;
    Loading_last_bitmap = -1;
    Loading_screen_up = 1;
    mouse_hidden = 1;

    const int frames = loading_frame_count();
    // Spaces the calls at about one for each frame. With 50 frames it is 1250 / 50 + 1 = 26 ticks;
    // with more than 1250 frames it is 1. The test for frames keeps the division from being by
    // zero.
    const int ticks_per_call = frames > 0 ? LOADING_LAST_COUNT / frames + 1 : 1;
    game_busy_callback_set(game_loading_callback, ticks_per_call);
}

// Called through the busy tick while the level loads. It first serves the network, then brings the
// animation up to the frame that fits the progress count.
void game_loading_callback(int count)
{
    // The normal frame loop does not run during a load, so the network is served from here. This
    // stands before the animation's early return and so works without an animation too.
    if (game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_NETWORKING)) {
        if (gameseq_get_state() == GS_STATE_MULTI_PAUSED) {
            multi_frame_paused();
        } else {
            multi_frame();
        }
    }

    const int frames = loading_frame_count();
    if (!Loading_stream || frames <= 0) {
        return;
    }
    // Scales the count to a frame index: with 50 frames, a count of 625 gives 625 * 50 / 1250 + 1
    // = 26. A count of 1250 gives 51, which is cut to the last index, 49. The product is taken in
    // long long so that it cannot overflow an int.
    int target = (int)((long long)count * frames / LOADING_LAST_COUNT) + 1;
    if (target > frames - 1) {
        target = frames - 1;
    }
    if (target < 0) {
        target = 0;
    }

    // Decodes every frame on the way to the target, since the stream cannot jump. A call whose
    // target has been reached already draws nothing.
    while (Loading_last_frame < target) {
        Loading_last_frame++;
        const int bitmap = anim_get_next_frame_bitmap(Loading_stream);
        // No bitmap was handed out: stop for this call and leave the frame on screen as it is.
        if (bitmap == -1) {
            break;
        }
        if (bitmap < 0) {
            Loading_last_bitmap = bitmap;
            break;
        }
        // The background is drawn again under each frame, because every pass ends in a flip and
        // the next buffer need not hold it.
        if (Loading_background >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(Loading_background, 0, 0, 1.0f);
            gr_draw_bitmap(0, 0, true);
        }
        if (gr_screen.gf_set_bitmap) {
            // The animation's place goes by resolution: (101, 505) at GR_1024 and (63, 316)
            // otherwise.
            const int *xy = LOADING_ANIM_COORDS[gr_screen.res == GR_1024 ? 1 : 0];
            gr_screen.gf_set_bitmap(bitmap, 0, 0, 1.0f);
            gr_draw_bitmap(xy[0], xy[1], true);
        }
        // The old bitmap goes only after the new one is drawn. The comparison matters when the
        // stream hands out the same handle twice: releasing it would take away the frame just
        // shown.
        if (Loading_last_bitmap >= 0 && Loading_last_bitmap != bitmap) {
            bm_release(Loading_last_bitmap);
        }
        Loading_last_bitmap = bitmap;
        gr_flip();
    }
}

void game_loading_screen_close()
{
    // Runs the animation to its end, since a load may finish with a lower count. It needs the
    // stream and the bitmaps, so it comes before anything is released.
    game_loading_callback(LOADING_LAST_COUNT);
    // Taken away before the release below, so that a later busy tick does not come back to a
    // closed screen.
    game_busy_callback_set(nullptr);
    mouse_hidden = 0;
    Loading_screen_up = 0;

    // The decoder goes before the animation it reads from.
    if (Loading_stream) {
        anim_stop_frame_decoding(Loading_stream);
        Loading_stream = nullptr;
    }
    if (Loading_anim) {
        anim_free(Loading_anim);
        Loading_anim = nullptr;
    }
    // Each handle is set to -1 after its release, so that a second close would not release it
    // again.
    if (Loading_last_bitmap >= 0) {
        bm_release(Loading_last_bitmap);
        Loading_last_bitmap = -1;
    }
    if (Loading_background >= 0) {
        bm_release(Loading_background);
        Loading_background = -1;
    }
    common_free_interface_palette();
    gr_set_font(0);
}

// ---------------------------------------------------------------- level close

void game_level_close()
{
    // Reached through level_close in the state code, which clears the in-mission mode bit
    // afterwards. None of the close steps carries a flag, so a standalone server runs them all.
    run_level_steps(Game_level_close_steps, Game_level_close_num_steps);
}
