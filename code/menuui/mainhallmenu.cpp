// The main hall: "mainhall.tbl" and the screen of GS_STATE_MAIN_MENU.

#include "menuui/mainhallmenu.h"
#include "menuui/mainhallmenu_internal.h"

#include "ai/ai.h"
#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "menuui/playermenu.h"
#include "menuui/readyroom.h"
#include "menuui/snazzyui.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/tsnet.h"
#include "palman/palman.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "tracker/tracker.h"

#include <cstdlib>
#include <cstring>

// Reads the main hall records from the table, then opens, runs and closes the hall chosen for the
// current resolution. main_hall_init loads the table, art and animations and points
// Main_hall_current at the record that the rest of the code works on. Per frame,
// main_hall_do_frame first advances the animations and intercom, then turns the menu's answer into
// mouse_region (doors) or choose (events and popups), and draws last. Main_hall_region, the
// animation instances and the timestamps carry state between frames. main_hall_close frees the art
// but leaves the music running, so a caller that wants silence calls main_hall_stop_music as well.
main_hall_def Main_hall_defs[2][MAIN_HALL_MAX];
int Main_hall_count = 0;
// Null until main_hall_init has picked a hall. It still points at that hall after main_hall_close,
// so the music and the "not first hall" query keep working between visits.
main_hall_def *Main_hall_current = nullptr;
int Main_hall_variant = 0;

int Main_hall_music_handle = -1;
int Main_hall_ambient_handle = -1;
// While set, misc animations stand still, no new announcement starts and the ambient loop cannot
// be restarted, although main_hall_do_frame asks for it on each frame.
static int Main_hall_paused = 0;
// Region whose door is open or about to open; -1 when the pointer is over none with a door.
int Main_hall_region = -1;
// Region the last right click went to. From the starting value 2, the first right click moves on
// to region 3.
int Main_hall_cycle_index = 2;
// Set by main_hall_init and cleared at the end of the first frame. During that frame doors, misc
// animations and region changes are held back.
static int Main_hall_frame_skip = 1;
static char Main_hall_notify_text[300] = "";
static int Main_hall_notify_stamp = 1;
int Main_hall_tip_done = 0;
int Main_hall_tip_pos = 0;
// When the F1 tip begins to slide away; -1 means that no tip is on screen.
int Main_hall_tip_stamp = -1;
int Main_hall_help_overlay = HELP_MAIN;
// Set once the command line has triggered the network check, so that coming back to the hall does
// not send the player into multiplayer again.
int Main_hall_net_check_done = 0;
int Main_hall_fish_on = 0;
main_hall_fish Main_hall_fish[MAX_FISH];
static tint Main_hall_tint;
static anim *Main_hall_door_anim[MAX_DOOR_ANIMATIONS];
anim_instance *Main_hall_door_inst[MAX_DOOR_ANIMATIONS];
// The list must have an entry for each door. Elements without an initializer become 0, and
// stop_handle takes 0 for a real sound handle.
int Main_hall_door_sound_handles[MAX_DOOR_ANIMATIONS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
static anim *Main_hall_misc_anim[MAX_MISC_ANIMATIONS];
anim_instance *Main_hall_misc_inst[MAX_MISC_ANIMATIONS];
int Main_hall_intercom_handle = -1;
// When the next announcement is due; -1 while one is playing or before a wait has been drawn.
static int Main_hall_intercom_stamp = -1;
int Main_hall_intercom_index = 0;
// When the door of the region under the pointer opens; -1 once it has opened or when no region is
// selected.
static int Main_hall_linger_stamp = -1;

namespace {

// ---------------------------------------------------------------------------
// "mainhall.tbl"

const char *const MAIN_HALL_TABLE = "mainhall.tbl";

// A block whose counts do not fit the record: the read stops there.
struct block_refused {};

// Reads a count after its key; a value outside 0..limit is a parse error
// naming the key, and the block is refused before anything is written past
// the record's arrays.
int stuff_count(const char *key, int limit)
{
    int n = 0;
    stuff_int(&n);
    if (n < 0 || n > limit) {
        // The report names the key and the range; the throw then leaves read_block at once, and
        // main_hall_read_table catches it and stops reading.
        parse_error_report(1, "%s %d is outside 0 to %d; main hall block refused.\n", key, n, limit);
        throw block_refused();
    }
    return n;
}

// The buffer behind out must hold MAIN_HALL_NAME_LEN characters, as that is the limit passed on to
// the parser.
void stuff_name(const char *key, char *out)
{
    required_string(key);
    stuff_string(out, STUFF_NAME, MAIN_HALL_NAME_LEN);
}

// "+Misc anim sounds:" and "+Misc anim trigger:": a count k, then k numbers.
void stuff_counted_row(const char *key, int *row)
{
    required_string(key);
    // Slot 0 holds the count, so one element fewer is left for the numbers. A row "2 14 15" is
    // stored as row[0] = 2, row[1] = 14, row[2] = 15, which is why loops over these rows start at
    // 1.
    const int k = stuff_count(key, MAX_MISC_ANIM_SOUNDS - 1);
    row[0] = k;
    for (int j = 1; j <= k; j++) {
        stuff_int(&row[j]);
    }
}

// Reads one hall for one resolution. The table lists values by property, not by item: first the
// names of the animations, then their delays, then their coordinates, and so on. The loops must
// therefore keep this order, and an item's values are matched up by its index. A refused count
// leaves the record partly filled, and the caller does not count that hall.
void read_block(main_hall_def *m)
{
    required_string("$Main Hall");
    stuff_name("+Bitmap:", m->bitmap);
    stuff_name("+Mask:", m->mask);
    stuff_name("+Music:", m->music);
    if (optional_string("+Substitute Music:")) {
        stuff_string(m->substitute_music, STUFF_NAME, MAIN_HALL_NAME_LEN);
    }

    required_string("+Num Intercom Sounds:");
    const int n = stuff_count("+Num Intercom Sounds:", MAX_INTERCOM_SOUNDS);
    m->num_intercom_sounds = n;
    for (int i = 0; i < n; i++) {
        required_string("+Intercom delay:");
        stuff_int(&m->intercom_delay[i][0]);
        stuff_int(&m->intercom_delay[i][1]);
    }
    for (int i = 0; i < n; i++) {
        required_string("+Intercom sound:");
        stuff_int(&m->intercom_sound[i]);
    }
    for (int i = 0; i < n; i++) {
        required_string("+Intercom pan:");
        stuff_float(&m->intercom_pan[i]);
    }

    required_string("+Num Misc Animations:");
    const int misc = stuff_count("+Num Misc Animations:", MAX_MISC_ANIMATIONS);
    m->num_misc_anims = misc;
    for (int i = 0; i < misc; i++) {
        stuff_name("+Misc anim:", m->misc_anim_name[i]);
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim delay:");
        // Element 0 is overwritten with -1 by main_hall_init and then serves as the running
        // timestamp; 1 and 2 are the shortest and longest wait in milliseconds.
        for (int j = 0; j < 3; j++) {
            stuff_int(&m->misc_anim_delay[i][j]);
        }
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim coords:");
        stuff_int(&m->misc_anim_coords[i][0]);
        stuff_int(&m->misc_anim_coords[i][1]);
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim mode:");
        stuff_int(&m->misc_anim_mode[i]);
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim pan:");
        stuff_float(&m->misc_anim_pan[i]);
    }
    for (int i = 0; i < misc; i++) {
        stuff_counted_row("+Misc anim sounds:", m->misc_anim_sounds[i]);
    }
    for (int i = 0; i < misc; i++) {
        stuff_counted_row("+Misc anim trigger:", m->misc_anim_triggers[i]);
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim handles:");
        // This fills element 0 alone. The handles in use at run time start at element 1 and are
        // set to -1 by main_hall_init.
        stuff_int(&m->misc_anim_sound_handles[i][0]);
    }
    for (int i = 0; i < misc; i++) {
        required_string("+Misc anim flags:");
        stuff_int(&m->misc_anim_sound_played[i][0]);
    }

    required_string("+Num Door Animations:");
    const int doors = stuff_count("+Num Door Animations:", MAX_DOOR_ANIMATIONS);
    m->num_door_anims = doors;
    for (int i = 0; i < doors; i++) {
        stuff_name("+Door anim:", m->door_anim_name[i]);
    }
    for (int i = 0; i < doors; i++) {
        required_string("+Door coords:");
        // The first pair is where the door animation is drawn, the second where the pointer is put
        // when the region is selected by right click or at the opening of the hall.
        for (int j = 0; j < 4; j++) {
            stuff_int(&m->door_anim_coords[i][j]);
        }
    }
    for (int i = 0; i < doors; i++) {
        required_string("+Door sounds:");
        stuff_int(&m->door_sounds[i][0]);
        stuff_int(&m->door_sounds[i][1]);
    }
    for (int i = 0; i < doors; i++) {
        required_string("+Door pan:");
        stuff_float(&m->door_pan[i]);
    }

    required_string("+Tooltip Y:");
    stuff_int(&m->tooltip_y);
    for (int i = 0; i < NUM_REGIONS; i++) {
        // The texts are localized strings, filled in by main_hall_init for the chosen hall; a null
        // one is drawn as an empty description.
        m->region_descript[i] = nullptr;
    }
}

// Changes the second hall in both resolutions: its options door gets another animation and sound,
// and the hall another background. It has to run after the table has been read, since the read
// would overwrite these fields.
void apply_variant()
{
    // With fewer than two halls there is no record 1 to change.
    if (Main_hall_count < 2) {
        return;
    }
    static const char *const door_names[2] = {"ohallheads", "2_ohallheads"};
    static const char *const bitmaps[2] = {"ohallhead", "2_ohallhead"};
    for (int res = 0; res < 2; res++) {
        main_hall_def *m = &Main_hall_defs[res][1];
        m->door_sounds[OPTIONS_REGION][0] = MAIN_HALL_VARIANT_DOOR_SOUND;
        m->door_sounds[OPTIONS_REGION][1] = MAIN_HALL_VARIANT_DOOR_SOUND;
        engine_strlcpy(m->door_anim_name[OPTIONS_REGION], door_names[res], MAIN_HALL_NAME_LEN);
        engine_strlcpy(m->bitmap, bitmaps[res], MAIN_HALL_NAME_LEN);
    }
}

// ---------------------------------------------------------------------------
// Screen state

int Main_hall_inited = 0;
// This bitmap and the mask are -1 when not loaded, which main_hall_close uses to decide what to
// release.
int Main_hall_bitmap = -1;
int Main_hall_mask = -1;
// Points into the locked mask bitmap, so it is valid from the lock in main_hall_init until the
// unlock in main_hall_close.
const ubyte *Main_hall_mask_data = nullptr;
int Main_hall_mask_w = -1, Main_hall_mask_h = -1;

#define MAIN_HALL_MAX_REGIONS 20
snazzy_region Main_hall_regions[MAIN_HALL_MAX_REGIONS];
int Main_hall_num_regions = 0;

// Latch for the right button: set when a press has been handled and cleared on release, so that
// holding the button moves on by one region and not by one per frame.
int Main_hall_right_down = 0;

anim *Main_hall_fish_left = nullptr;
anim *Main_hall_fish_right = nullptr;

// Both -1 and 0 stand for "no timer running" and are never due. Callers set their stamp to -1
// after acting on it, otherwise it would stay due on later frames.
bool stamp_due(int stamp)
{
    return stamp != -1 && stamp != 0 && timestamp_passed(stamp);
}

// A uniform fraction in [0, 1) from the C library's generator.
float random_fraction()
{
    return (float)std::rand() / 2147483648.0f;
}

// False also when no pilot is loaded.
bool is_multi_pilot()
{
    return Player && (Player->flags & PLAYER_FLAG_IS_MULTI);
}

// Plays interface sound n (a number read from a table: checked) with pan.
int play_iface(int n, float pan)
{
    // A number outside the loaded sounds gives -1, which the callers store as "no sound" and the
    // handle checks skip.
    if (n < 0 || n >= Num_interface_sounds) {
        return -1;
    }
    return snd_play(&Snds_iface[n], pan, 1.0f, 1);
}

game_sound_entry *iface_entry(int n)
{
    return (n >= 0 && n < Num_interface_sounds) ? &Snds_iface[n] : nullptr;
}

// Leaves the handle's value as it is; callers store a new handle or -1 right after.
void stop_handle(int *handle)
{
    if (*handle >= 0 && snd_is_playing(*handle)) {
        snd_stop(*handle);
    }
}

bool ambient_playing()
{
    return Main_hall_ambient_handle >= 0 && snd_is_playing(Main_hall_ambient_handle);
}

// Can be called on each frame: it does nothing while the loop plays or the hall is paused. A
// missing sound entry leaves the handle at -1.
void ambient_start_if_silent()
{
    if (Main_hall_paused || ambient_playing()) {
        return;
    }
    game_sound_entry *e = iface_entry(MAIN_HALL_AMBIENT_SOUND);
    Main_hall_ambient_handle = e ? snd_play_looping(e, 0.0f, -1, -1, 1.0f) : -1;
}

// A new message replaces the one on screen and restarts its 3.5 seconds; text beyond the buffer is
// cut off.
void notify(const char *text)
{
    engine_strlcpy(Main_hall_notify_text, text, sizeof(Main_hall_notify_text));
    Main_hall_notify_stamp = timestamp(3500);
}

// Pointer to a base-resolution point of the hall.
void move_pointer_to(int x, int y)
{
    // Converts both coordinates in place to the actual screen size, as mouse_set_pos takes the
    // result.
    gr_resize_screen_pos(&x, &y);
    mouse_set_pos(x, y);
}

// ---------------------------------------------------------------------------
// Doors

void door_open(int i)
{
    // Regions can outnumber the door animations of the hall, so the index is checked against the
    // count from the table.
    if (Main_hall_frame_skip || i < 0 || i >= Main_hall_current->num_door_anims) {
        return;
    }
    main_hall_def *m = Main_hall_current;
    anim_instance *inst = Main_hall_door_inst[i];
    // Three cases: a shut door gets a new instance, a closing one is turned round and goes on from
    // its current frame, and an opening one is left alone. If the animation did not load, the
    // sound still plays.
    if (!inst) {
        if (Main_hall_door_anim[i]) {
            anim_play_struct aps;
            anim_play_init(&aps, Main_hall_door_anim[i], m->door_anim_coords[i][0], m->door_anim_coords[i][1]);
            aps.screen_id = 1;
            aps.framerate_independent = 1;
            Main_hall_door_inst[i] = anim_play(&aps);
            inst = Main_hall_door_inst[i];
        }
    } else if (inst->direction == ANIM_DIRECT_REVERSE) {
        anim_reverse_direction(inst);
    }

    stop_handle(&Main_hall_door_sound_handles[i]);
    Main_hall_door_sound_handles[i] = play_iface(m->door_sounds[i][0], m->door_pan[i]);

    // A door caught half-way has its sound moved to match.
    if (inst && inst->frame_num != -1 && Main_hall_door_sound_handles[i] >= 0 && inst->parent
        && inst->parent->total_frames > 0) {
        game_sound_entry *len = iface_entry(MAIN_HALL_DOOR_OPEN_LENGTH_SOUND);
        if (len) {
            snd_set_position(Main_hall_door_sound_handles[i], len,
                             (float)inst->frame_num / (float)inst->parent->total_frames);
        }
    }
}

// Plays the door's animation backwards from where it is. A door without an instance is already
// shut, so neither movement nor sound follows.
void door_close(int i)
{
    if (Main_hall_frame_skip || i < 0 || i >= MAX_DOOR_ANIMATIONS) {
        return;
    }
    anim_instance *inst = Main_hall_door_inst[i];
    if (!inst) {
        return;
    }
    main_hall_def *m = Main_hall_current;
    if (inst->direction == ANIM_DIRECT_FORWARD) {
        anim_reverse_direction(inst);
    }
    stop_handle(&Main_hall_door_sound_handles[i]);
    Main_hall_door_sound_handles[i] = play_iface(m->door_sounds[i][1], m->door_pan[i]);

    if (Main_hall_door_sound_handles[i] >= 0 && inst->parent && inst->parent->total_frames > 0) {
        game_sound_entry *len = iface_entry(MAIN_HALL_DOOR_CLOSE_LENGTH_SOUND);
        // The share of the closing movement already behind it, counted from start_at. With
        // start_at 29, frame 14 and 30 frames in total, this is 15 / 30 = 0.5. A result outside 0
        // to 1 leaves the sound at its beginning.
        float fraction = (float)(inst->start_at - inst->frame_num) / (float)inst->parent->total_frames;
        if (len && fraction >= 0.0f && fraction <= 1.0f) {
            snd_set_position(Main_hall_door_sound_handles[i], len, fraction);
        }
    }
}

// Holds the selected door open and lets the others run on. It must come before the drawing,
// because finished instances are dropped here and main_hall_do_frame renders whatever is left in
// the array.
void door_anims_frame()
{
    if (Main_hall_frame_skip) {
        return;
    }
    for (int i = 0; i < MAX_DOOR_ANIMATIONS; i++) {
        if (Main_hall_door_inst[i] && !anim_playing(Main_hall_door_inst[i])) {
            Main_hall_door_inst[i] = nullptr;
        }
    }
    for (int i = 0; i < MAX_DOOR_ANIMATIONS; i++) {
        anim_instance *inst = Main_hall_door_inst[i];
        if (!inst) {
            continue;
        }
        if (i == Main_hall_region) {
            // On its last frame the selected door is paused, which keeps it standing open for as
            // long as the pointer stays.
            if (inst->frame_num == inst->stop_at) {
                anim_pause(inst);
                inst->stop_now = 0;
            }
        } else if (inst->paused) {
            // A door that was held open and has lost the pointer was reversed by door_close; it
            // has to be unpaused here before it can move.
            anim_unpause(inst);
        }
    }
}

// Takes the region under the pointer, or -1, once per frame. A change closes the old door at once,
// but the new one opens after the pointer has stayed for MAIN_HALL_LINGER_MS, so sweeping across
// the hall does not set off a row of doors. The description follows Main_hall_region and so
// appears without that wait.
void mouse_region(int r)
{
    if (Main_hall_frame_skip) {
        return;
    }
    // The network terminal and the skill dial have no door: over them, as
    // over the bare deck, the open door closes and its description goes.
    if (r > MULTIPLAYER_REGION) {
        r = -1;
    }
    if (r == -1) {
        if (Main_hall_region != -1) {
            door_close(Main_hall_region);
        }
        Main_hall_region = -1;
        Main_hall_linger_stamp = -1;
        return;
    }
    // A new region always takes over, also from one still lingering: the
    // description shown is the one under the pointer.
    if (r != Main_hall_region) {
        if (Main_hall_region != -1) {
            door_close(Main_hall_region);
        }
        Main_hall_region = r;
        Main_hall_linger_stamp = timestamp(MAIN_HALL_LINGER_MS);
        return;
    }
    // The stamp is cleared after opening, so later frames over the same region do not restart the
    // door's sound.
    if (stamp_due(Main_hall_linger_stamp)) {
        door_open(r);
        Main_hall_linger_stamp = -1;
    }
}

// ---------------------------------------------------------------------------
// Misc animations and the intercom

void misc_clear_played(int i)
{
    for (int j = 1; j < MAX_MISC_ANIM_SOUNDS; j++) {
        Main_hall_current->misc_anim_sound_played[i][j] = 0;
    }
}

// The caller must have made sure that the animation is loaded.
anim_instance *misc_play(int i)
{
    main_hall_def *m = Main_hall_current;
    anim_play_struct aps;
    anim_play_init(&aps, Main_hall_misc_anim[i], m->misc_anim_coords[i][0], m->misc_anim_coords[i][1]);
    aps.screen_id = 1;
    aps.framerate_independent = 1;
    return anim_play(&aps);
}

// Runs each misc animation through wait, play and end. Without an instance, a wait is drawn and
// run down; with one, the sounds due are started and the mode decides what happens on the last
// frame. Mode 0 starts again at once, mode 1 stays on the last frame, and another mode lets the
// animation end and draws a new wait.
void misc_anims_frame()
{
    if (Main_hall_frame_skip || Main_hall_paused) {
        return;
    }
    main_hall_def *m = Main_hall_current;
    for (int i = 0; i < m->num_misc_anims; i++) {
        anim_instance *inst = Main_hall_misc_inst[i];
        if (inst) {
            // The sound of the highest trigger passed and not yet played.
            const int k = m->misc_anim_sounds[i][0];
            const int f = inst->frame_num;
            // One sound at most starts per animation and frame. With triggers at 10 and 20, a jump
            // from frame 9 to 21 plays sound 2 now and sound 1 on the next frame.
            for (int j = k; j >= 1; j--) {
                if (f >= m->misc_anim_triggers[i][j] && !m->misc_anim_sound_played[i][j]) {
                    m->misc_anim_sound_played[i][j] = 1;
                    stop_handle(&m->misc_anim_sound_handles[i][j]);
                    m->misc_anim_sound_handles[i][j] = play_iface(m->misc_anim_sounds[i][j], m->misc_anim_pan[i]);
                    break;
                }
            }
            if (m->misc_anim_mode[i] == 1) {
                if (inst->frame_num == inst->stop_at) {
                    anim_pause(inst);
                    inst->stop_now = 0;
                }
            } else if (m->misc_anim_mode[i] == 0) {
                if (inst->frame_num == inst->stop_at) {
                    anim_release_instance(inst);
                    // The old instance is released first, and the played flags are cleared below
                    // so that the new run has its sounds again.
                    Main_hall_misc_inst[i] = misc_play(i);
                    m->misc_anim_delay[i][0] = -1;
                    misc_clear_played(i);
                }
            }
            // The engine has ended this animation, so the pointer is dropped before the drawing
            // uses it; the next frame then goes on to the waiting branch.
            if (Main_hall_misc_inst[i] && !anim_playing(Main_hall_misc_inst[i])) {
                Main_hall_misc_inst[i] = nullptr;
            }
            continue;
        }
        if (m->misc_anim_delay[i][0] == -1) {
            const int lo = m->misc_anim_delay[i][1], hi = m->misc_anim_delay[i][2];
            // Draws a wait between the two limits. With limits 2000 and 5000 and a fraction of
            // 0.5, the animation starts 3500 ms from now.
            m->misc_anim_delay[i][0] = timestamp(lo + (int)(random_fraction() * (float)(hi - lo)));
        }
        if (m->misc_anim_delay[i][0] != 0 && timestamp_passed(m->misc_anim_delay[i][0]) && Main_hall_misc_anim[i]) {
            Main_hall_misc_inst[i] = misc_play(i);
            m->misc_anim_delay[i][0] = -1;
            misc_clear_played(i);
        }
    }
}

int intercom_wait(int index)
{
    const main_hall_def *m = Main_hall_current;
    // The length of the wait is the difference of the two values, not a time between them: a row
    // of 8000 and 15000 gives a wait from 0 up to 7000 ms.
    return (int)(random_fraction() * (float)(m->intercom_delay[index][1] - m->intercom_delay[index][0]));
}

// Plays the announcements one after another in table order, with a random wait before each. Stamp
// and handle say which step is current: neither set means draw a wait, a stamp means waiting, and
// a handle means playing.
void intercom_frame()
{
    const main_hall_def *m = Main_hall_current;
    // A hall without announcements stays quiet.
    if (m->num_intercom_sounds <= 0) {
        return;
    }
    if (Main_hall_intercom_stamp == -1 && Main_hall_intercom_handle < 0) {
        Main_hall_intercom_stamp = timestamp(intercom_wait(Main_hall_intercom_index));
    }
    if (Main_hall_intercom_handle >= 0) {
        if (snd_is_playing(Main_hall_intercom_handle)) {
            return;
        }
        // The announcement has ended: move on to the next, or back to the first after the last,
        // and draw that one's wait.
        Main_hall_intercom_index++;
        if (Main_hall_intercom_index >= m->num_intercom_sounds) {
            Main_hall_intercom_index = 0;
        }
        Main_hall_intercom_stamp = timestamp(intercom_wait(Main_hall_intercom_index));
        Main_hall_intercom_handle = -1;
        return;
    }
    if (Main_hall_paused) {
        return;
    }
    if (stamp_due(Main_hall_intercom_stamp)) {
        Main_hall_intercom_handle = play_iface(m->intercom_sound[Main_hall_intercom_index], 0.0f);
        // If the sound could not be started, the handle is -1 too, so the next frame draws a new
        // wait for the same announcement.
        Main_hall_intercom_stamp = -1;
    }
}

// A right click moves the pointer to the next region, from 0 up to CAMPAIGN_ROOM_REGION and then
// round to 0 again.
void cycle_region()
{
    if (Main_hall_frame_skip) {
        return;
    }
    if (Main_hall_right_down) {
        Main_hall_right_down = mouse_down(MOUSE_RIGHT_BUTTON) ? 1 : 0;
        return;
    }
    if (!mouse_down(MOUSE_RIGHT_BUTTON)) {
        return;
    }
    int next = Main_hall_cycle_index + 1;
    if (next > CAMPAIGN_ROOM_REGION) {
        next = 0;
    }
    move_pointer_to(Main_hall_current->door_anim_coords[next][2], Main_hall_current->door_anim_coords[next][3]);
    // Selects the region at once; the door still waits for the linger time.
    mouse_region(next);
    Main_hall_cycle_index = next;
    Main_hall_right_down = 1;
}

// ---------------------------------------------------------------------------
// Choices

void exit_game()
{
    main_hall_stop_music();
    main_hall_stop_ambient();
    const int choice = popup(POPUP_NO_NETWORK | POPUP_BODY_LARGE, 2, XSTR("&No", 506), XSTR("&Yes", 505),
                             "%s", XSTR("Exit Game?", 365));
    // Choices count from 0 in the order given, so 1 is "Yes". Other results, such as a dismissed
    // popup, keep the player in the hall.
    if (choice == 1) {
        gameseq_post_event(GS_EVENT_QUIT_GAME);
        return;
    }
    main_hall_start_music();
    ambient_start_if_silent();
}

void ok_popup(int flags, const char *text)
{
    popup(flags, 1, XSTR("&Ok", 503), "%s", text);
}

// Acts on a chosen region or on Escape. Most cases post an event for the game sequence; those that
// do not apply to the current pilot show a message instead. Ids not listed are ignored, which
// matters as Enter passes on whatever the menu returned.
void choose(int id)
{
    switch (id) {
    case SNAZZY_ESCAPE:
        // With the help overlay open, Escape closes the overlay and does not ask about leaving the
        // game.
        if (help_overlay_active(Main_hall_help_overlay)) {
            help_overlay_set_state(Main_hall_help_overlay, 0);
        } else {
            gamesnd_play_interface_sound(0);
            exit_game();
        }
        break;
    case EXIT_REGION:
        gamesnd_play_interface_sound(0);
        exit_game();
        break;
    case BARRACKS_REGION:
        gamesnd_play_interface_sound(0);
        gameseq_post_event(GS_EVENT_BARRACKS_MENU);
        break;
    case READY_ROOM_REGION:
        // Tested before the kind of pilot, so a missing campaign file stops multiplayer pilots
        // here as well.
        if (Campaign_file_missing) {
            ok_popup(POPUP_NO_NETWORK, XSTR("The currently active campaign cannot be found.\n\n Please select another "
                                            "in the Campaign Room.",
                                            -1));
        } else if (is_multi_pilot()) {
            gamesnd_play_interface_sound(0);
            // Posts the event for joining a game itself, and only if the network settings pass its
            // checks.
            main_hall_check_network();
        } else if (Campaign.filename[0] != '\0') {
            gameseq_post_event(GS_EVENT_NEW_CAMPAIGN);
            gamesnd_play_interface_sound(0);
        } else {
            ok_popup(POPUP_NO_NETWORK,
                     XSTR("No active campaign is available.  Please choose one in the Campaign Room.", -1));
        }
        break;
    case TECH_ROOM_REGION:
        gamesnd_play_interface_sound(0);
        gameseq_post_event(GS_EVENT_TECH_MENU);
        break;
    case OPTIONS_REGION:
        gamesnd_play_interface_sound(0);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case CAMPAIGN_ROOM_REGION:
        gamesnd_play_interface_sound(0);
        if (is_multi_pilot()) {
            notify(XSTR("Campaign Room not valid for multiplayer pilots", 366));
        } else {
            gameseq_post_event(GS_EVENT_CAMPAIGN_ROOM);
        }
        break;
    case TRAINING_MENU_REGION:
        gamesnd_play_interface_sound(0);
        gameseq_post_event(GS_EVENT_TRAINING_MENU);
        break;
    case LOAD_MISSION_REGION:
        if (is_multi_pilot()) {
            gameseq_post_event(GS_EVENT_MULTI_JOIN_GAME);
        } else {
            notify(XSTR("Not a valid multiplayer pilot!!", 367));
        }
        break;
    case SKILL_LEVEL_REGION: {
        game_increase_skill_level();
        char text[300];
        std::snprintf(text, sizeof(text), XSTR("Skill level set to %s.", 370),
                      ai_skill_level_name(game_skill_level, 1));
        notify(text);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Drawing

int band_offset()
{
    return gr_screen.res == GR_1024 ? 7 : 4;
}

// Shows the current message centred near the bottom until its time is up. A stamp of -1 means
// there is nothing to show.
void notify_draw()
{
    if (Main_hall_notify_stamp == -1) {
        return;
    }
    if (stamp_due(Main_hall_notify_stamp)) {
        Main_hall_notify_text[0] = '\0';
        Main_hall_notify_stamp = -1;
        return;
    }
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, Main_hall_notify_text);
    const int x = (gr_screen.max_w - w) / 2;
    const int y = gr_screen.max_h - 40;
    // On the description band's dark tint, so that the light text reads
    // over any part of the hall's picture.
    if (w > 0) {
        // The band reaches twice as far sideways as up and down. With text 200 wide and 10 high,
        // pad is 7 and the band is 228 by 24, with the text in its middle.
        const int pad = h / 2 + 2;
        gr_set_tint(&Main_hall_tint);
        gr_draw_tint_rect(x - 2 * pad, y - pad, w + 4 * pad, h + 2 * pad, false);
    }
    gr_set_color(185, 185, 255);
    gr_printf_unscaled(x, y, "%s", Main_hall_notify_text);
}

void tooltip_draw()
{
    if (Main_hall_region < 0 || help_overlay_active(Main_hall_help_overlay)) {
        return;
    }
    int index = Main_hall_region;
    // For a multiplayer pilot the ready room leads to the network game, so the multiplayer
    // description is shown in its place.
    if (index == READY_ROOM_REGION && is_multi_pilot()) {
        index = MULTIPLAYER_REGION;
    }
    const main_hall_def *m = Main_hall_current;
    const int y = m->tooltip_y - band_offset();
    gr_set_tint(&Main_hall_tint);
    gr_draw_tint_rect(0, y, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled - y, true);
    gr_set_color(255, 255, 255);
    const char *text = m->region_descript[index] ? m->region_descript[index] : "";
    gr_printf(0x8000, m->tooltip_y, "%s", text);
}

// Shows the tip at the top of the screen for the time set in main_hall_init, then shrinks its band
// by one pixel per frame. The stamp stays due once it has passed, which is what keeps the count
// going.
void f1_tip_draw()
{
    if (Main_hall_tip_stamp == -1) {
        return;
    }
    if (stamp_due(Main_hall_tip_stamp)) {
        Main_hall_tip_pos++;
    }
    const char *text = XSTR("Press F1 for help", 371);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    const int o = band_offset();
    // With text 10 high and an offset of 4, the band is gone after 18 steps. Opening the help
    // overlay ends the tip early, as the player has found the key.
    if (Main_hall_tip_pos >= h + 2 * o || help_overlay_active(Main_hall_help_overlay)) {
        Main_hall_tip_pos = -1;
        Main_hall_tip_stamp = -1;
        Main_hall_tip_done = 1;
        return;
    }
    // The hall's own tint, also before any description was drawn.
    gr_set_tint(&Main_hall_tint);
    gr_draw_tint_rect(0, 0, gr_screen.max_w_unscaled, h + 2 * o - Main_hall_tip_pos, true);
    gr_set_color(255, 255, 255);
    gr_printf(0x8000, o, "%s", text);
}

// Puts one fish just outside the left or right edge, swimming inwards, if a slot is free. Position
// is in pixels and speed in pixels per second.
void fish_add()
{
    if (!Main_hall_fish_on || !Main_hall_fish_left || !Main_hall_fish_right) {
        return;
    }
    int slot = -1;
    for (int i = MAX_FISH - 1; i >= 0; i--) {
        if (!Main_hall_fish[i].used) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return;
    }
    main_hall_fish *f = &Main_hall_fish[slot];
    const float sw = (float)gr_screen.max_w, sh = (float)gr_screen.max_h;
    f->left = rand_float_range(0.0f, 1.0f) >= 0.5f ? 1 : 0;
    // A fish going left starts 0 to 50 pixels beyond the right edge. One going right starts at
    // -100 to -150, since a fish counts as 100 pixels wide.
    f->x = f->left ? sw + rand_float_range(0.0f, 50.0f) : rand_float_range(0.0f, -50.0f) - 100.0f;
    f->y = rand_float_range(-40.0f, sh + 40.0f);
    f->x_vel = f->left ? rand_float_range(-1.0f, -15.0f) : rand_float_range(1.0f, 15.0f);
    f->y_vel = rand_float_range(0.0f, 1.0f) >= 0.5f ? rand_float_range(-1.0f, -4.0f) : rand_float_range(1.0f, 4.0f);
    f->onscreen = 0;
    anim_play_struct aps;
    anim_play_init(&aps, f->left ? Main_hall_fish_left : Main_hall_fish_right, (int)f->x, (int)f->y);
    aps.screen_id = 1;
    aps.looped = 1;
    aps.framerate_independent = 1;
    f->inst = anim_play(&aps);
    // The slot counts as used only if the animation started, so a failure leaves it free.
    f->used = f->inst ? 1 : 0;
}

// Moves the fish, draws those in view and replaces each one that has swum out.
void fish_frame(float frametime)
{
    if (!Main_hall_fish_on) {
        return;
    }
    for (int i = 0; i < MAX_FISH; i++) {
        main_hall_fish *f = &Main_hall_fish[i];
        if (!f->used) {
            continue;
        }
        f->x += f->x_vel * frametime;
        f->y += f->y_vel * frametime;
        const bool visible = f->x < (float)gr_screen.max_w && f->x + 100.0f >= 0.0f && f->y < (float)gr_screen.max_h
                             && f->y + 30.0f >= 0.0f;
        // onscreen remembers whether the fish was in view on the last frame. One that has not come
        // in yet is kept: from x = -120 at 10 pixels per second it needs 2 seconds to reach -100,
        // where it begins to count as visible. One that was in view and no longer is goes to the
        // branch below.
        if (!f->onscreen || visible) {
            f->onscreen = visible ? 1 : 0;
            if (visible && f->inst) {
                f->inst->x = (int)f->x;
                f->inst->y = (int)f->y;
                anim_render_one(1, f->inst, frametime);
            }
        } else {
            anim_release_instance(f->inst);
            f->inst = nullptr;
            f->used = 0;
            // The slot has been freed just before, so the new fish finds a place and their number
            // holds.
            fish_add();
        }
    }
}

// Whether a mission name with the mission file extension fits a mission file
// name (MISSION_FILENAME_LEN - 1 characters).
bool mission_name_fits(const char *name)
{
    return name && std::strlen(name) + std::strlen(".cv2") <= (size_t)MISSION_FILENAME_LEN - 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Table

void main_hall_read_table()
{
    int count = 0;
    try {
        read_file_text(MAIN_HALL_TABLE, CF_TYPE_TABLES);
        reset_parse();
        while (!optional_string("#end")) {
            if (count == MAIN_HALL_MAX) {
                Warning("Number of main halls in mainhall.tbl has exceeded max of %d. All further main halls will "
                        "be ignored.",
                        MAIN_HALL_MAX);
                break;
            }
            read_block(&Main_hall_defs[0][count]);
            read_block(&Main_hall_defs[1][count]);
            // A hall counts only when both of its blocks were read. If the second block of hall 1
            // is refused, the count stays at 1 and hall 0 alone is usable.
            count++;
        }
    } catch (const block_refused &) {
        // The halls before the refused block stay.
    } catch (const parse_abort_exception &abort) {
        Main_hall_count = count;
        // The parse text is freed before Error is called, as the normal way out below is not
        // reached from here.
        free_parse_text();
        Error("%s", parse_abort_report(MAIN_HALL_TABLE, abort.code).c_str());
    }
    Main_hall_count = count;
    if (Main_hall_variant) {
        apply_variant();
    }
    free_parse_text();
}

// Sets the flag only. The change shows at the next read of the table, which main_hall_init does
// each time it opens a hall.
void main_hall_set_variant()
{
    Main_hall_variant = 1;
}

// Compares the current record with record 0 of the current resolution; 0 as long as no hall has
// been opened.
int main_hall_is_not_first()
{
    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    return (Main_hall_current && Main_hall_current != &Main_hall_defs[res][0]) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Screen

void main_hall_init(int main_hall_num)
{
    // Opening an open hall does nothing; main_hall_close must come first to change halls.
    if (Main_hall_inited) {
        return;
    }
    // Read anew at each opening, which also puts back the table values in the records that the
    // last visit changed.
    main_hall_read_table();
    if (Main_hall_count <= 0) {
        Error("No main halls were loaded to initialize.");
        return;
    }
    if (main_hall_num < 0 || main_hall_num >= Main_hall_count) {
        Warning("Tried to load a main hall %d, but valid main halls are only 0 through %d; defaulting to main hall 0",
                main_hall_num, Main_hall_count - 1);
        main_hall_num = 0;
    }

    snazzy_menu_init();
    char bkg[MAIN_HALL_NAME_LEN] = "", mask[MAIN_HALL_NAME_LEN] = "";
    Main_hall_num_regions = 0;
    // Supplies the clickable regions. The names of background and mask are taken from the hall's
    // own record further down.
    read_menu_tbl("MAIN HALL", bkg, (int)sizeof(bkg), mask, (int)sizeof(mask), Main_hall_regions,
                  &Main_hall_num_regions, MAIN_HALL_MAX_REGIONS, 0);

    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    Main_hall_current = &Main_hall_defs[res][main_hall_num];
    main_hall_def *m = Main_hall_current;
    m->region_descript[0] = XSTR("Exit Corvessan 2", 353);
    m->region_descript[1] = XSTR("Barracks - Manage your Corvessan 2 pilots", 354);
    m->region_descript[2] = XSTR("Ready room - Start or continue a campaign", 355);
    m->region_descript[3] = XSTR("Tech room - View specifications of Corvessan 2 ships and weaponry", 356);
    m->region_descript[4] = XSTR("Options - Change your Corvessan 2 options", 357);
    m->region_descript[5] = XSTR("Campaign Room - View all available campaigns", 358);
    m->region_descript[6] = XSTR("Multiplayer - Start or join a multiplayer game", 359);

    gr_create_tint(&Main_hall_tint, 5.0f, 5.0f, 5.0f, 168.0f);
    Main_hall_bitmap = bm_load(m->bitmap);

    game_mode &= ~GM_MULTIPLAYER;

    Main_hall_mask = bm_load(m->mask);
    if (Main_hall_mask < 0) {
        Error("Could not load in main hall mask '%s'!\n\n(This error most likely means that you are missing "
              "required 1024x768 interface art.)",
              m->mask);
        return;
    }
    // Stays locked for as long as the hall is open, because snazzy_menu_do is given the pixel data
    // on each frame.
    bitmap *locked = bm_lock(Main_hall_mask, 8, BMP_AABITMAP);
    Main_hall_mask_data = locked ? (const ubyte *)locked->data : nullptr;
    bm_get_info(Main_hall_mask, &Main_hall_mask_w, &Main_hall_mask_h);
    if (!Main_hall_mask_data) {
        // Without pixel data the size is -1 too, so that pointer and size passed to the menu
        // agree.
        Main_hall_mask_w = Main_hall_mask_h = -1;
    }

    for (int i = 0; i < MAX_MISC_ANIMATIONS; i++) {
        Main_hall_misc_anim[i] = nullptr;
        Main_hall_misc_inst[i] = nullptr;
    }
    for (int i = 0; i < m->num_misc_anims; i++) {
        Main_hall_misc_anim[i] = anim_load(m->misc_anim_name[i]);
        // -1 makes misc_anims_frame draw a fresh random wait for the animation.
        m->misc_anim_delay[i][0] = -1;
    }
    for (int i = 0; i < MAX_DOOR_ANIMATIONS; i++) {
        Main_hall_door_anim[i] = nullptr;
        Main_hall_door_inst[i] = nullptr;
    }
    for (int i = 0; i < m->num_door_anims; i++) {
        Main_hall_door_anim[i] = anim_load(m->door_anim_name[i]);
    }

    Main_hall_help_overlay = main_hall_num == 0 ? HELP_MAIN : HELP_MAIN2;
    help_overlay_load(Main_hall_help_overlay);
    help_overlay_set_state(Main_hall_help_overlay, 0);

    if (!Main_hall_tip_done) {
        // Position 0 means the tip has not begun to slide, so it gets its full 5 seconds again. If
        // the hall was left in the middle of the slide, the tip counts as seen.
        if (Main_hall_tip_pos == 0) {
            Main_hall_tip_stamp = timestamp(5000);
        } else {
            Main_hall_tip_done = 1;
        }
    }

    Main_hall_linger_stamp = -1;
    for (int i = 0; i < m->num_misc_anims; i++) {
        for (int j = 1; j < MAX_MISC_ANIM_SOUNDS; j++) {
            // Starts at 1 because element 0 is not a run-time handle; -1 keeps stop_handle from
            // stopping a sound that belongs to something else.
            m->misc_anim_sound_handles[i][j] = -1;
            m->misc_anim_sound_played[i][j] = 0;
        }
    }
    Main_hall_frame_skip = 1;

    main_hall_start_music();

    Main_hall_notify_stamp = 1;
    Main_hall_intercom_index = 0;
    Main_hall_intercom_stamp = -1;
    Main_hall_intercom_handle = -1;
    Main_hall_region = -1;
    Main_hall_cycle_index = 2;

    // The pointer starts on the ready room, which also matches the start value of the right-click
    // cycle.
    move_pointer_to(m->door_anim_coords[READY_ROOM_REGION][2], m->door_anim_coords[READY_ROOM_REGION][3]);

    Main_hall_inited = 1;
    // A button still held from the previous screen counts as handled, so it does not move the
    // pointer on the first frames.
    Main_hall_right_down = mouse_down(MOUSE_RIGHT_BUTTON) ? 1 : 0;

    // Replaces the whole mode, not just one bit: whatever was set before entering the hall is
    // gone.
    game_mode = is_multi_pilot() ? GM_MULTIPLAYER : GM_NORMAL;

    if ((Cmdline_startgame || Cmdline_almission[0] != '\0' || (Cmdline_connect && Cmdline_connect[0] != '\0'))
        && !Main_hall_net_check_done) {
        Main_hall_net_check_done = 1;
        main_hall_check_network();
    }
    if (Cmdline_start_mission[0] != '\0') {
        if (mission_name_fits(Cmdline_start_mission)) {
            // A mission that cannot be read is refused; the hall stays.
            if (!readyroom_mission_refused(Cmdline_start_mission)) {
                engine_strlcpy(Current_mission_filename, Cmdline_start_mission, sizeof(Current_mission_filename));
                gameseq_post_event(GS_EVENT_START_GAME);
            }
        } else {
            Warning("The mission name '%s' of -start_mission is too long for a mission file name; not starting it.",
                    Cmdline_start_mission);
        }
        // Cleared whether or not the mission started, so that returning to the hall does not start
        // it again.
        Cmdline_start_mission[0] = '\0';
    }
}

void main_hall_do_frame(float frametime)
{
    if (!Main_hall_inited) {
        return;
    }
    ambient_start_if_silent();

    // These updates come before the input and the drawing: they drop finished instances, and the
    // code below renders the pointers that remain.
    misc_anims_frame();
    door_anims_frame();
    intercom_frame();
    cycle_region();

    int action = SNAZZY_ACTION_NONE;
    int key = 0;
    int code = snazzy_menu_do(Main_hall_mask_data, Main_hall_mask_w, Main_hall_mask_h, Main_hall_num_regions,
                              Main_hall_regions, &action, 1, &key);
    if (key) {
        cheat_code_key(key);
        if (key == KEY_ENTER) {
            // Enter chooses the region that the menu returned for the pointer's position.
            action = SNAZZY_ACTION_CHOSEN;
        } else if (key == KEY_F3) {
            gamesnd_play_interface_sound(0);
            gameseq_post_event(GS_EVENT_LAB);
        }
    }
    if (action == SNAZZY_ACTION_OVER) {
        mouse_region(code);
    } else if (action == SNAZZY_ACTION_CHOSEN) {
        choose(code);
        // Escape is not a region, so it must not reach mouse_region.
        if (code != SNAZZY_ESCAPE) {
            mouse_region(code);
        }
    } else {
        mouse_region(-1);
    }

    if (mouse_down(MOUSE_LEFT_BUTTON)) {
        help_overlay_set_state(Main_hall_help_overlay, 0);
    }

    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    int bw = -1, bh = -1;
    if (Main_hall_bitmap >= 0) {
        bm_get_info(Main_hall_bitmap, &bw, &bh);
    }
    // The screen is cleared only when the background is missing or does not match the screen size;
    // otherwise the bitmap covers it.
    if (Main_hall_bitmap < 0 || bw != gr_screen.max_w || bh != gr_screen.max_h) {
        gr_set_color(0, 0, 0);
        if (gr_screen.gf_clear) {
            gr_screen.gf_clear();
        }
    }
    if (Main_hall_bitmap >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Main_hall_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    notify_draw();

    // Misc animation 2 lies under the others.
    if (Main_hall_misc_inst[2]) {
        anim_render_one(1, Main_hall_misc_inst[2], frametime);
    }
    for (int i = 0; i < MAX_MISC_ANIMATIONS; i++) {
        if (i != 2 && Main_hall_misc_inst[i]) {
            anim_render_one(1, Main_hall_misc_inst[i], frametime);
        }
    }
    for (int i = 0; i < MAX_DOOR_ANIMATIONS; i++) {
        if (Main_hall_door_inst[i]) {
            anim_render_one(1, Main_hall_door_inst[i], frametime);
        }
    }

    tooltip_draw();
    fish_frame(frametime);
    if (!Main_hall_tip_done) {
        f1_tip_draw();
    }
    help_overlay_maybe_blit(Main_hall_help_overlay);

    char version[101];
    game_version_text(version, (int)sizeof(version));
    gr_set_color(255, 255, 255);
    gr_printf(5, gr_screen.max_h_unscaled - 24, "%s", version);

    // The bottom row of the screen. Two single pixels there show the state of the table checks:
    // the left one for the tables, the right one for the weapons table, green if the flag is set
    // and red if not.
    const int pixel_y = gr_screen.res == GR_1024 ? 767 : 479;
    if (gr_screen.gf_line) {
        if (tables_checked) {
            gr_set_color(50, 190, 50);
        } else {
            gr_set_color(200, 0, 0);
        }
        gr_screen.gf_line(1, pixel_y, 1, pixel_y, true);
        if (weapons_tbl_checksummed) {
            gr_set_color(50, 190, 50);
        } else {
            gr_set_color(200, 0, 0);
        }
        gr_screen.gf_line(3, pixel_y, 3, pixel_y, true);
    }

    gr_flip();

    // Asked after the flip, so the popup comes up over a finished picture of the hall.
    if (!is_multi_pilot() && Campaign_file_missing && !Campaign_room_no_campaigns) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
              XSTR("The currently active campaign cannot be found.  Please select another...", -1));
        gameseq_post_event(GS_EVENT_CAMPAIGN_ROOM);
    }

    player_tips_popup();

    // The first frame has been drawn; from the next one on, doors, misc animations and region
    // changes work.
    Main_hall_frame_skip = 0;
}

void main_hall_close()
{
    if (!Main_hall_inited) {
        return;
    }
    if (Main_hall_bitmap >= 0) {
        bm_release(Main_hall_bitmap);
        Main_hall_bitmap = -1;
    }
    if (Main_hall_mask >= 0) {
        if (Main_hall_mask_data) {
            // Unlocked before the release, and only if the lock in main_hall_init gave data.
            bm_unlock(Main_hall_mask);
        }
        bm_release(Main_hall_mask);
        Main_hall_mask = -1;
        Main_hall_mask_data = nullptr;
    }

    main_hall_def *m = Main_hall_current;
    for (int i = 0; i < MAX_MISC_ANIMATIONS; i++) {
        if (Main_hall_misc_inst[i]) {
            // Instances are stopped before their animation is freed, because an instance refers to
            // it through parent.
            anim_stop(Main_hall_misc_inst[i]);
            Main_hall_misc_inst[i] = nullptr;
        }
        if (Main_hall_misc_anim[i]) {
            anim_free(Main_hall_misc_anim[i]);
            Main_hall_misc_anim[i] = nullptr;
        }
    }
    for (int i = 0; i < MAX_DOOR_ANIMATIONS; i++) {
        if (Main_hall_door_inst[i]) {
            anim_stop(Main_hall_door_inst[i]);
            Main_hall_door_inst[i] = nullptr;
        }
        if (Main_hall_door_anim[i]) {
            anim_free(Main_hall_door_anim[i]);
            Main_hall_door_anim[i] = nullptr;
        }
    }
    for (int i = 0; i < m->num_misc_anims; i++) {
        for (int j = 1; j < MAX_MISC_ANIM_SOUNDS; j++) {
            stop_handle(&m->misc_anim_sound_handles[i][j]);
            m->misc_anim_sound_handles[i][j] = -1;
        }
    }

    help_overlay_unload(Main_hall_help_overlay);
    snazzy_menu_close();
    palette_restore();
    // The fish have their own animations and instances, so they are ended separately; this does
    // nothing if they are not on.
    main_hall_fish_stop();

    Main_hall_paused = 0;
    Main_hall_inited = 0;
}

// ---------------------------------------------------------------------------
// Music and the ambient loop

void main_hall_start_music()
{
    // Comes before the checks for music, so the ambient loop also runs with -nomusic or when no
    // track is found.
    ambient_start_if_silent();
    if (Cmdline_nomusic || !Main_hall_current) {
        return;
    }
    int index = event_music_find_menu_track(Main_hall_current->substitute_music[0]
                                                ? Main_hall_current->substitute_music
                                                : nullptr);
    // The substitute track is tried first; if it is not found or not valid, the hall's regular
    // track takes its place. With neither, the hall stays without music.
    if (index < 0 || !(Menu_music_tracks[index].flags & MENU_MUSIC_VALID)) {
        index = event_music_find_menu_track(Main_hall_current->music);
        if (index < 0 || !(Menu_music_tracks[index].flags & MENU_MUSIC_VALID)) {
            return;
        }
    }
    // A stream left open from an earlier visit goes on playing and is not opened a second time.
    if (Main_hall_music_handle >= 0) {
        return;
    }
    Main_hall_music_handle = Event_music_streams.open(Menu_music_tracks[index].filename, ASF_EVENTMUSIC);
    if (Main_hall_music_handle >= 0) {
        Event_music_streams.play(Main_hall_music_handle, Event_music_volume, 1);
    }
}

void main_hall_stop_music()
{
    if (Main_hall_music_handle >= 0) {
        Event_music_streams.close(Main_hall_music_handle, 1);
        Main_hall_music_handle = -1;
    }
}

void main_hall_pause()
{
    if (Main_hall_paused) {
        return;
    }
    Main_hall_paused = 1;
    if (Main_hall_music_handle >= 0) {
        // Halted in place, not rewound: the unpause goes on from here.
        Event_music_streams.stop(Main_hall_music_handle, 0, 1);
    }
    main_hall_stop_ambient();
}

void main_hall_unpause()
{
    if (!Main_hall_paused) {
        return;
    }
    // Cleared before the ambient loop is started below, as ambient_start_if_silent refuses to
    // start while the flag is set.
    Main_hall_paused = 0;
    if (Main_hall_music_handle >= 0) {
        Event_music_streams.play(Main_hall_music_handle, -1.0f, 1);
    }
    ambient_start_if_silent();
}

void main_hall_start_ambient()
{
    ambient_start_if_silent();
}

void main_hall_stop_ambient()
{
    if (Main_hall_ambient_handle >= 0) {
        if (snd_is_playing(Main_hall_ambient_handle)) {
            snd_stop(Main_hall_ambient_handle);
        }
        // Reset also when the sound had already ended, so that the old handle is not used again.
        Main_hall_ambient_handle = -1;
    }
}

// Sets the running loop back to the default volume of its table entry; nothing happens if it is
// silent.
void main_hall_reset_ambient_vol()
{
    game_sound_entry *e = iface_entry(MAIN_HALL_AMBIENT_SOUND);
    if (e && ambient_playing()) {
        snd_set_volume(Main_hall_ambient_handle, e->default_volume);
    }
}

// ---------------------------------------------------------------------------
// Multiplayer checks, the mission jump and the fish

void main_hall_check_network()
{
    const int flags = POPUP_NO_NETWORK;
    const int status = tsnet_network_status_code();
    const int tcp = network_settings.protocol == NET_TCP;
    switch (status) {
    case -6:
        ok_popup(flags, XSTR("You have indicated that you use a LAN for networking.  You also appear to be dialed into "
                             "your ISP.  Please disconnect from your service provider, or choose Dial Up Networking.",
                             364));
        break;
    case -5:
        ok_popup(flags, XSTR("You have selected Dial Up Networking as your type of connection to the Internet.  You "
                             "are not currently connected.  You must connect to your ISP before continuing on past "
                             "this point.",
                             363));
        break;
    case -3:
        ok_popup(flags, tcp ? XSTR("TCP/IP protocol not found.  This protocol is required for multiplayer Corvessan.",
                                   362)
                            : XSTR("IPX protocol not found.  This protocol is required for multiplayer Corvessan.",
                                   362));
        break;
    case -2:
        ok_popup(flags, XSTR("Winsock is not installed.  You must have TCP/IP and Winsock installed to play "
                             "multiplayer Corvessan.",
                             361));
        break;
    case -1:
        ok_popup(flags, XSTR("You have not defined your type of Internet connection.  Please run the Launcher, hit "
                             "the setup button, and go to the Network tab and choose your connection type.",
                             360));
        break;
    default:
        break;
    }
    if (tcp && !Tsnet_tcp_available) {
        ok_popup(flags, XSTR("You have selected TCP/IP for multiplayer Corvessan, but the TCP/IP protocol was not "
                             "detected on your machine.",
                             362));
        return;
    }
    if (network_settings.protocol == NET_IPX && !Tsnet_ipx_available) {
        ok_popup(flags, XSTR("You have selected IPX for multiplayer Corvessan, but the IPX protocol was not detected "
                             "on your machine.",
                             1402));
        return;
    }
    if (status != 0) {
        return;
    }
    if (Multi_connection_speed == -1) {
        ok_popup(flags, XSTR("You must define your connection speed.  Please run the Launcher, hit the setup button, "
                             "and go to the Network tab and choose your connection speed.",
                             986));
        return;
    }
    if (tracker_enabled) {
        // With the tracker enabled the game goes on over TCP, whichever protocol was chosen
        // before. It is set ahead of tsnet_use_protocol, which takes the value below.
        network_settings.protocol = NET_TCP;
    }
    gameseq_post_event(GS_EVENT_MULTI_JOIN_GAME);
    tsnet_use_protocol(network_settings.protocol);
}

void main_hall_mission_jump_prompt()
{
    const char *answer = popup_input(0, XSTR("Enter mission name.\n\n* This will destroy all legitimate progress in "
                                             "this campaign. *",
                                             -1));
    // A cancelled or empty input leaves the campaign as it is.
    if (!answer || answer[0] == '\0') {
        return;
    }
    // The answer lives in the popup's record; the jump gets its own copy,
    // and a name that cannot be a mission file name goes no further.
    char name[MISSION_FILENAME_LEN];
    if (!mission_name_fits(answer)) {
        popup(POPUP_NO_NETWORK, 1, XSTR("&Ok", 503), "%s", XSTR("That mission name is too long.", -1));
        return;
    }
    engine_strlcpy(name, answer, sizeof(name));
    mission_campaign_jump_to_mission(name);
}

// Needs both swimming directions: if the second animation fails to load, the first is freed again
// and the fish stay off.
void main_hall_fish_start()
{
    if (Main_hall_fish_on) {
        return;
    }
    Main_hall_fish_left = anim_load("f_left.ani");
    if (!Main_hall_fish_left) {
        return;
    }
    Main_hall_fish_right = anim_load("f_right.ani");
    if (!Main_hall_fish_right) {
        anim_free(Main_hall_fish_left);
        Main_hall_fish_left = nullptr;
        return;
    }
    for (int i = 0; i < MAX_FISH; i++) {
        Main_hall_fish[i].inst = nullptr;
        Main_hall_fish[i].used = 0;
    }
    // Must be set before the loop below, since fish_add does nothing while it is off.
    Main_hall_fish_on = 1;
    // The cast drops the fraction, so a draw of 7.9 gives 7 fish.
    const int n = (int)rand_float_range(1.0f, 11.0f);
    for (int i = 0; i < n; i++) {
        fish_add();
    }
}

void main_hall_fish_stop()
{
    if (!Main_hall_fish_on) {
        return;
    }
    for (int i = 0; i < MAX_FISH; i++) {
        if (Main_hall_fish[i].used && Main_hall_fish[i].inst) {
            // Instances go first, then the two animations they were started from.
            anim_release_instance(Main_hall_fish[i].inst);
        }
        Main_hall_fish[i].inst = nullptr;
        Main_hall_fish[i].used = 0;
    }
    anim_free(Main_hall_fish_left);
    anim_free(Main_hall_fish_right);
    Main_hall_fish_left = Main_hall_fish_right = nullptr;
    Main_hall_fish_on = 0;
}
