// Process main, game main with its main loop and tool runs, game
// initialisation in its fixed order, and the shutdown that closes it again.

#include "corvessan2/corvessan2.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aisquadorders.h"
#include "anim/animplay.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "controlconfig/controlsconfig.h"
#include "cutscene/cutscenes.h"
#include "cutscene/movie.h"
#include "fireball/fireballs.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "iff_defs/iff_defs.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "lab/skingui.h"
#include "localization/localize.h"
#include "menuui/mainhallmenu.h"
#include "menuui/playermenu.h"
#include "menuui/techmenu.h"
#include "menuui/trainingmenu.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_ping.h"
#include "network/multi_validate.h"
#include "network/multi_voice.h"
#include "network/multiui.h"
#include "network/stand_server.h"
#include "network/tsnet.h"
#include "object/objcollide.h"
#include "object/object.h"
#include "osapi/osalert.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "palman/palman.h"
#include "parse/parselo.h"
#include "particle/particle.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/contexthelp.h"
#include "popup/popupalert.h"
#include "radar/radarsetup.h"
#include "scripting/scripting.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"
#include "starfield/starfield.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "tracker/tracker.h"
#include "weapon/beam.h"
#include "weapon/muzzleflash.h"
#include "weapon/ssm.h"
#include "weapon/weapon.h"
#include "osapi/osutil.h"
#include "corvessan2/gameinit_internal.h"

#include <ctime>
#include <string>
#include <strings.h>
#include <sys/stat.h>

// Carries the game from the process arguments to the final clean-up. process_main hands game_main
// to process_run, which joins the arguments into one string and turns an escaped exception into
// exit status 1. game_main parses that string, calls game_init, then does one tool run or polls
// the system and processes state events until the quit state. game_init brings subsystems up in an
// order that later steps rely on: exe_path gives the data root, the file layer serves the tables
// and art, and the renderer must be up before bitmaps are drawn. game_shutdown saves the pilot and
// campaign first, then closes what was opened, and must run before game_main returns after a
// completed init.
char *exe_path = nullptr;
int low_mem = 0;
float game_gamma = 1.0f;
int Multiplayer_disabled = 0;
uint weapons_tbl_checksum = 0;
// Set to 1 only after weapons.tbl was opened and read; tables_checked is set even when the file is
// missing, so the two together tell "not tried" from "not found".
int weapons_tbl_checksummed = 0;
int tables_checked = 0;
int use_joy_mouse = 0;
// 1 when the high-resolution interface art ("2_ChoosePilot-m.pcx") exists.
static int game_hires_art = 0;
// The two splash handles are valid only from game_show_splash to the end of game_init, which
// releases them; -1 means nothing is loaded, as on a standalone server or when a script replaces
// the splash.
int game_splash_screen = -1;
int game_splash_logo = -1;
// The cell-shading map ("-cell") and the environment cube map ("-env"); -1 none.
static int game_cell_map = -1;
static int game_env_map = -1;

namespace {

const char *const GAME_MIN_RES_TITLE = "Error initializing graphics";
const char *const GAME_MIN_RES_TEXT =
    "The minimum video resolution is 1024x768, but the current setting is below that minimum.  Please adjust your "
    "configuration accordingly and try running the game again.";
const char *const GAME_BAD_VIDEO_SETTING = "Can't understand 'VideocardCv2core' registry entry!";
// The renderer names no reason of its own when it does not come up.
const char *const GAME_RENDERER_FAILED = "The renderer could not be started.";

// Language index by the CRC-32 of "font01.bf". The last two languages have no
// known font checksum: their entries hold 0, which never matches.
const uint GAME_FONT_CHECKSUMS[4] = {0x232a7bb8, 0xbc807c32, 0, 0};

}  // namespace

// ---------------------------------------------------------------- process main

int process_drop_psn_args(int argc, char **argv)
{
    if (argc < 1 || !argv) {
        return argc;
    }
    // Starts at 1 so that the program name in argv[0] is kept whatever it looks like. The write
    // index never passes the read index, so no unread argument is overwritten.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (argv[i] && !strncmp(argv[i], "-psn", 4)) {
            continue;
        }
        argv[kept++] = argv[i];
    }
    // Keeps the rule that argv ends in a null pointer. The slot exists because kept is at most
    // argc, and main's argv has a null entry at argv[argc].
    argv[kept] = nullptr;
    return kept;
}

// Joins the arguments after the program name into one string, with a space after each one
// including the last. "-env" and "-fov" need 1 + 5 + 5 = 11 bytes and give "-env -fov ". Without
// arguments the result is an empty string; when memory runs out it is null. The caller frees it
// with mem_free.
char *process_join_args(int argc, char *const *argv)
{
    size_t size = 1;
    for (int i = 1; i < argc; i++) {
        size += strlen(argv[i]) + 1;
    }
    char *text = (char *)mem_alloc(size, 1);
    if (!text) {
        return nullptr;
    }
    // The zero fill supplies the terminator: the loop below writes only characters and spaces and
    // leaves the last byte untouched.
    memset(text, 0, size);
    char *out = text;
    for (int i = 1; i < argc; i++) {
        const size_t len = strlen(argv[i]);
        memcpy(out, argv[i], len);
        out[len] = ' ';
        out += len + 1;
    }
    return text;
}

// Returns 0 when the user folder exists afterwards and -1 otherwise. Success is judged by stat
// rather than by the call that makes the folders, so a folder that was already there counts as
// well.
int game_make_user_folder()
{
    const char *home = os_home_dir();
    if (!home || !*home) {
        return -1;
    }
    // Built to its full length: a long home folder is never cut.
    const std::string folder = std::string(home) + "/" + GAME_USER_FOLDER + "/";
    make_dirs_for_path(folder.c_str());
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return -1;
    }
    return 0;
}

// Sets up what main_fn needs, runs it and returns its result as the exit status. Running out of
// memory for the command line or an exception gives 1. The exit(1) calls in game_init's helpers
// end the process directly and never come back here.
int process_run(int argc, char **argv, int (*main_fn)(const char *cmdline))
{
    exe_path = (char *)mem_free(exe_path);
    // A private copy of the program path, or an empty string without one. It must be set before
    // main_fn runs, because game_init_files derives the data root from it.
    exe_path = mem_strdup(argc > 0 && argv && argv[0] ? argv[0] : "");

    // The result is not checked: the game starts even when the user folder could not be made.
    game_make_user_folder();

    char *cmdline = process_join_args(argc, argv);
    if (!cmdline) {
        fputs("ERROR: Out of memory in main()!\n", stderr);
        return 1;
    }

    int result = 0;
    try {
        result = main_fn(cmdline);
    } catch (...) {
        fputs("Caught exception in main()!\n", stderr);
        // A player who started the game from a desktop launcher sees the
        // window, not the terminal.
        os_alert_show_in_window("Error", "Caught exception in main()!", "Exit");
        result = 1;
    }
    mem_free(cmdline);
    return result;
}

int process_main(int argc, char **argv)
{
    return process_run(argc, argv, game_main);
}

// ---------------------------------------------------------------- game main

int game_main(const char *cmdline)
{
    // Parsed before game_init, which already reads Cmdline_standalone and other switches while it
    // starts the subsystems. A refused command line returns before anything was opened, so no
    // shutdown is needed.
    if (!parse_cmdline(cmdline)) {
        return 1;
    }

    game_init();

    // Game time stands until a state resumes it.
    game_clock_pause();

    // The three tool runs need the initialised game, so they come after game_init, and each closes
    // it again itself because it returns before the main loop. If several switches are given, only
    // the first one tested here runs.
    if (Cmdline_missioncrcs) {
        multi_spew_mission_crcs(1024, "CV2MissionsCRCs.txt");
        game_shutdown();
        return 0;
    }
    if (Cmdline_tablecrcs) {
        multi_spew_table_crcs(50, "CV2TablesCRCs.txt");
        game_shutdown();
        return 0;
    }
    if (Cmdline_tofspew) {
        game_tofspew();
        game_shutdown();
        return 0;
    }

    if (!Cmdline_standalone) {
        movie_play("intro.mve");
    }
    // Posted before the loop so that the first gameseq_process_events call already has an event to
    // act on: the standalone server's own one, or the normal start of the game.
    gameseq_post_event(Cmdline_standalone ? GS_EVENT_STANDALONE_MAIN : GS_EVENT_GAME_INIT);

    int state;
    do {
        os_poll();
        state = gameseq_process_events();
    } while (state != GS_STATE_QUIT_GAME);

    game_shutdown();
    return 0;
}

// ---------------------------------------------------------------- helpers of initialisation

char *game_data_root_path(const char *exe)
{
    char *folder = cmdline_bundle_folder(exe);
    if (!folder) {
        return nullptr;
    }
    // A folder that is just "/" already ends in the separator; adding another would give
    // "//cv2.exe".
    const char *sep = strcmp(folder, "/") ? "/" : "";
    const size_t len = strlen(folder) + strlen(sep) + strlen("cv2.exe") + 1;
    char *path = (char *)mem_alloc(len);
    snprintf(path, len, "%s%scv2.exe", folder, sep);
    mem_free(folder);
    return path;
}

// Keeps settings from 16 to 119 and turns anything else into 120. An unset MaxFPS is read as 0 and
// so gives 120, as do 15 and 500.
int game_framerate_cap_from_setting(uint value)
{
    return (value >= 16 && value <= 119) ? (int)value : 120;
}

// Reads width, height and depth from a stored video setting. The first five characters are skipped
// unread, so any five followed by "(1024x768)x32" give 1024, 768 and 32. Returns 0 on a mismatch
// and then leaves the caller's three values untouched.
int game_parse_video_setting(const char *text, int *width, int *height, int *depth)
{
    // The length test keeps text + 5 inside the string. With exactly five characters it points at
    // the terminator, and sscanf then finds no numbers.
    if (!text || strlen(text) < 5) {
        return 0;
    }
    int w = 0, h = 0, d = 0;
    if (sscanf(text + 5, "(%dx%d)x%d ", &w, &h, &d) != 3) {
        return 0;
    }
    *width = w;
    *height = h;
    *depth = d;
    return 1;
}

// Refuses a mode only when both sides are small: 800x600 is refused, while 1280x720 passes on its
// width.
int game_video_mode_allowed(int width, int height)
{
    return !(width <= 1023 && height <= 767);
}

// Guesses the language from the checksum of the installed font and returns its index, or -1 when
// there is nothing to go by. A stored Language setting also gives -1, before the font is even
// opened, so the guess does not compete with the player's setting.
int game_detect_language()
{
    if (settings_read_string(nullptr, "Language", nullptr)) {
        return -1;
    }
    cfile *fp = cf_open("font01.bf", "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        return -1;
    }
    uint crc = 0;
    const int ok = cf_checksum_crc32(fp, &crc);
    cf_close(fp);
    if (!ok) {
        return -1;
    }
    for (int i = 0; i < 4; i++) {
        // The test for 0 skips the entries without a known checksum; without it, a font whose CRC
        // came out as 0 would be taken for language 2.
        if (GAME_FONT_CHECKSUMS[i] != 0 && GAME_FONT_CHECKSUMS[i] == crc) {
            return i;
        }
    }
    return -1;
}

// Draws the splash unless a script overrides it, then runs the script hook and flips. The hook
// runs in both cases and before the flip, so what a script draws appears in the same frame.
void game_show_splash()
{
    script_hook *hook = &Script_global_hooks[SCRIPT_HOOK_SPLASH];
    if (!script_run_override(&Script_host, hook)) {
        const bool hires = gr_screen.res == GR_1024;
        game_splash_screen = bm_load(hires ? "2_PreLoad" : "PreLoad");
        game_splash_logo = bm_load(hires ? "2_PreLoadLogo" : "PreLoadLogo");

        if (game_splash_screen >= 0 && gr_screen.gf_set_bitmap) {
            int w = 0, h = 0;
            bm_get_info(game_splash_screen, &w, &h, nullptr, nullptr, nullptr);
            gr_screen.gf_set_bitmap(game_splash_screen, 0, 0, 1.0f);
            // Centres the picture without scaling: 1024 pixels on a 1920 wide screen start at x =
            // 448. The logo below is drawn afterwards, at the top left corner, and so lies on top.
            gr_draw_bitmap((gr_screen.max_w - w) / 2, (gr_screen.max_h - h) / 2, false);
        }
        if (game_splash_logo >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(game_splash_logo, 0, 0, 1.0f);
            gr_draw_bitmap(0, 0, false);
        }
    }
    script_run_hook(&Script_host, hook, 0, nullptr);
    if (gr_screen.gf_flip) {
        gr_flip();
    }
}

namespace {

// The settings file's path for messages; "the settings file" when there is
// no usable home folder.
std::string game_settings_path_text()
{
    char *path = settings_file_path();
    std::string text = path ? path : "the settings file";
    mem_free(path);
    return text;
}

// Starts the renderer from the settings, or ends the program with status 1.
void game_init_graphics()
{
    // The server gets the stub renderer at a fixed size, and the stored video setting is neither
    // read nor written.
    if (Cmdline_standalone) {
        gr_init(GR_640, GR_STUB, 16, 640, 480);
        return;
    }

    std::string setting;
    const char *stored = settings_read_string(nullptr, "VideocardCv2core", nullptr);
    if (stored) {
        setting = stored;
    } else {
        settings_write_string(nullptr, "VideocardCv2core", GAME_DEFAULT_VIDEO_SETTING);
        setting = GAME_DEFAULT_VIDEO_SETTING;
    }

    // Holds for a setting that cannot be parsed, and is replaced once gr_init has been tried, so
    // the message below names the step that failed.
    const char *reason = GAME_BAD_VIDEO_SETTING;
    int started = 0;
    int width = 0, height = 0, depth = 0;
    if (game_parse_video_setting(setting.c_str(), &width, &height, &depth)) {
        // A mode that is too small ends the program without changing the stored setting, so the
        // player can correct it. The failures further down replace the setting instead.
        if (!game_video_mode_allowed(width, height)) {
            os_alert_show(GAME_MIN_RES_TITLE, GAME_MIN_RES_TEXT, "Exit");
            exit(1);
        }
        // From here on alerts are shown in the window as well, also those of
        // the renderer's own start once its window is up.
        os_alert_set_window(popup_alert_draw);
        started = gr_init(game_hires_art ? GR_1024 : GR_640, GR_OPENGL, depth, width, height);
        reason = GAME_RENDERER_FAILED;
    }

    if (!started) {
        fprintf(stderr, "Error initializing graphics: %s\n\n", reason);
        // Overwrites the entry that failed; otherwise the next start would read the same setting
        // and fail the same way.
        settings_write_string(nullptr, "VideocardCv2core", GAME_DEFAULT_VIDEO_SETTING);
        fputs("The default video entry is now in place.  Please try running the game again...\n", stderr);
        fprintf(stderr, "(edit %s to change from default resolution)\n", game_settings_path_text().c_str());
        exit(1);
    }
}

// Starts the file layer at the data root, or ends the program with status 1.
void game_init_files()
{
    char *root = game_data_root_path(exe_path);
    const int failed = cfile_init(root, nullptr);
    mem_free(root);
    if (failed) {
        exit(1);
    }
}

void game_checksum_weapons_table()
{
    tables_checked = 1;
    cfile *fp = cf_open("weapons.tbl", "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        weapons_tbl_checksum = 0;
        return;
    }
    cf_seek(fp, 0, CF_SEEK_SET);
    cf_checksum_crc32(fp, &weapons_tbl_checksum);
    cf_close(fp);
    weapons_tbl_checksummed = 1;
}

void game_load_mouse_pointer()
{
    game_mouse_pointer &ptr = Game_mouse_pointer;
    int frames = 0, fps = 0;
    ptr.first_frame = bm_load_animation("cursor", &frames, &fps, 0, CF_TYPE_ANY);
    if (ptr.first_frame < 0) {
        Error("Could not load animation %s for the mouse pointer\n", "cursor");
    }
    ptr.num_frames = frames;
    ptr.current_frame = 0;
    ptr.elapsed_time = 0.0f;
    // An animation without a frame rate plays as a still picture.
    ptr.total_time = fps > 0 ? (float)frames / (float)fps : 0.0f;
}

// Pings during a long page-in of a multiplayer game, so that the other
// players do not drop this one while it loads.
#define GAME_PAGE_IN_PING_MS 10000

// Called by the bitmap manager while it pages in, and pings at most once in 10 seconds. After a
// ping at 12000 ms, a call at 21999 does nothing and one at 22000 pings again. Outside multiplayer
// it returns at once and leaves the stored time alone.
void game_page_in_keepalive()
{
    static int last_ping_ms = 0;
    if (!game_is_multiplayer()) {
        return;
    }
    const int now = timer_milliseconds();
    if (now - last_ping_ms >= GAME_PAGE_IN_PING_MS) {
        multi_ping_all();
        last_ping_ms = now;
    }
}

}  // namespace

// ---------------------------------------------------------------- game initialisation

void game_init()
{
    Current_mission_filename[0] = '\0';
    srand((unsigned int)time(nullptr));
    table_unscramble_init();
    timer_init();

    os_set_focus_handlers(game_pause_on_focus_loss, game_unpause_on_focus_gain);
    if (!Cmdline_standalone) {
        os_init(GAME_WINDOW_CLASS, GAME_APP_NAME, nullptr, nullptr);
    }

    // Must come before the language detection, the weapons table checksum and the search for
    // high-resolution art, which all look up files through this layer.
    game_init_files();

    lcl_init(game_detect_language());
    lcl_read_strings_tbl();

    // A standalone server draws nothing: no lighting extras, whatever the
    // command line said.
    if (Cmdline_standalone) {
        Cmdline_spec = 0;
        Cmdline_glow = 0;
        Cmdline_env = 0;
        Cmdline_3dwarp = 0;
    }

    game_checksum_weapons_table();
    use_joy_mouse = 0;

    low_mem = (int)settings_read_uint(nullptr, "LowMem", 0);
    framerate_cap = game_framerate_cap_from_setting(settings_read_uint(nullptr, "MaxFPS", 0));

    Asteroids_enabled = 1;

    const char *device = settings_read_string(nullptr, "SoundDeviceOAL", nullptr);
    // Checked before snd_init below. The name is compared without regard to case and switches off
    // both sound and music.
    if (device && !strcasecmp(device, "no sound")) {
        Cmdline_nosound = 1;
        Cmdline_nomusic = 1;
    }

    if (!Cmdline_standalone) {
        const uint rate = settings_read_uint(nullptr, "SoundSampleRate", 44100);
        const uint bits = settings_read_uint(nullptr, "SoundSampleBits", 16);
        Sound_sample_bits = (int)bits;
        snd_init(0, 0, (ushort)rate, (ushort)bits);
    }

    if (Cmdline_query_speech) {
        message_box_stderr(nullptr, "Speech is not compiled in this build in code.lib", "CV2_Core Warning");
    }

    // Needs the file layer and must be known before game_init_graphics, which picks the 1024 or
    // the 640 interface from it. This choice does not depend on the window size in the video
    // setting.
    game_hires_art = cf_exists_in_search_path("2_ChoosePilot-m.pcx", CF_TYPE_ANY) ? 1 : 0;

    game_init_graphics();
    os_set_title(GAME_WINDOW_CAPTION);
    if (!Cmdline_standalone) {
        os_window_keep_size();
    }

    game_gamma = (float)atof(settings_read_string(nullptr, "GammaD3D", "1.0"));

    // Scripting has to be up before game_show_splash, which asks it for an override and runs its
    // splash hook.
    script_init();
    gr_set_frame_end_callback(game_run_frame_end_hooks);
    font_init();

    if (!Cmdline_standalone) {
        if (gr_screen.gf_set_gamma) {
            gr_screen.gf_set_gamma(game_gamma);
        }
        game_show_splash();
    }

    tracker_read_settings();

    bm_set_low_mem(game_using_low_mem());
    // Registered before the long loading that follows, so that page-ins from here on can keep a
    // multiplayer connection alive.
    bm_set_page_in_tick(game_page_in_keepalive);
    gui_parse_interface_table(&Gui_root, "interface.tbl");
    palette_read_pixels_table();
    iff_init();
    species_init();
    brief_icons_parse();
    squadmsg_init_texts();
    key_names_init();
    rank_parse_table();
    medals_parse_table();
    cutscene_init();
    key_init();
    mouse_init();
    gamesnd_parse_soundstbl();
    radar_setup(Cmdline_orbradar ? 1 : 0);
    gameseq_init();
    multi_init();
    if (!Cmdline_standalone) {
        joy_init();
    }
    player_controls_setup();
    model_init();
    event_music_init();
    obj_init();
    mflash_init();
    armor_init();
    weapon_init();
    ai_init();
    ai_profiles_init();
    ship_init_tables();
    player_init();
    mission_campaign_init();
    anim_init();
    help_overlay_init();
    techroom_intel_init();
    hud_gauges_init();
    tsnet_init(network_settings.protocol, network_settings.port);

    // Marks the pointer as empty with the same values game_shutdown leaves behind, until
    // game_load_mouse_pointer fills it further down.
    Game_mouse_pointer = {-1, 0, -1, 0.0f, 0.0f};

    asteroid_init();
    brief_common_init();
    neb2_init();
    detail_level_set_callback(neb2_set_detail_level);
    gr_set_screen_fog_source(neb2_screen_fog_color);
    lightning_init();
    starfield_init();
    ssm_init();
    player_tips_init();
    beam_init();
    pilot_list_images();
    pilot_list_squad_images();

    game_load_mouse_pointer();

    alpha_colors_init();

    if (Cmdline_cell) {
        game_cell_map = bm_load("cellmap");
    }
    // Cmdline_env was cleared above for a standalone server, so it never loads this map.
    if (Cmdline_env) {
        game_env_map = bm_load("cubemap");
    }

    Viewer_mode = 0;
    game_level_started = 0;
    // "-fov" gives the zoom's default and its first value.
    View_zoom = Cmdline_fov;

    // The splash bitmaps are kept until the loading is done and released here. Resetting the
    // handles to -1 keeps a stale handle from being used or released a second time.
    if (game_splash_screen >= 0) {
        bm_release(game_splash_screen);
        game_splash_screen = -1;
    }
    if (game_splash_logo >= 0) {
        bm_release(game_splash_logo);
        game_splash_logo = -1;
    }

    if (Cmdline_standalone) {
        standalone_create_window();
    }

    // Runs last, so scripts on this hook find the tables loaded and the subsystems started.
    script_run_hook(&Script_host, &Script_global_hooks[SCRIPT_HOOK_GAMEINIT], 0, nullptr);
}

// ---------------------------------------------------------------- shutdown

void game_shutdown()
{
    if (!game_is_standalone()) {
        // Leaves a blank screen behind. The clip region is reset first, since otherwise the clear
        // could miss what lies outside it. The function pointers are tested because a renderer may
        // not provide them.
        if (gr_inited && gr_screen.gf_reset_clip && gr_screen.gf_clear && gr_screen.gf_flip) {
            gr_screen.gf_reset_clip();
            gr_screen.gf_clear();
            gr_flip();
        }
        // Saving needs a current player, so a tool run or a quit before a pilot was chosen writes
        // nothing. It has to happen before mission_campaign_clear below.
        if (Player && !Cmdline_standalone) {
            pilot_save_with_retry(nullptr);
            mission_campaign_save_with_retry();
        }
    }

    multi_common_unload_icons();
    fireball_close();
    particle_close();
    weapon_close();
    ship_close();
    scrollback_free_texts();
    rank_close();
    medals_close();

    game_mouse_pointer &ptr = Game_mouse_pointer;
    if (ptr.first_frame >= 0) {
        // Each frame has its own handle, counted up from the first, and is detached from the
        // cursor before the animation is released through its first handle.
        for (int i = 0; i < ptr.num_frames; i++) {
            gr_unset_cursor_bitmap(ptr.first_frame + i);
        }
        bm_release(ptr.first_frame);
    }
    ptr.first_frame = -1;
    ptr.num_frames = 0;
    ptr.current_frame = -1;

    mission_campaign_clear();
    message_personas_free();
    ai_profiles_close();
    mission_parse_release();
    multi_voice_close();
    multi_log_close();
    obj_pairs_free();
    starfield_shutdown();
    main_hall_close();
    training_menu_close();
    // popup_alert_draw shows alerts in the game window, so it is taken out before the bitmaps and
    // the renderer go; a later alert must not draw with them.
    os_alert_set_window(nullptr);
    // Every bitmap goes while the renderer still holds its textures.
    bm_unload_all();
    gr_close();
    player_tips_close();
    joy_close();
    audio_stream_shutdown();
    snd_close();
    event_music_close();
    gamesnd_close();
    tsnet_shutdown();
    model_unload_all();
    bm_close();
    os_cleanup();

    Cmdline_mod = (char *)mem_free(Cmdline_mod);
}
