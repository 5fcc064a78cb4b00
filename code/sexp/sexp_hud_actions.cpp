// Mission-language operators: HUD, view, sound and environment actions. They
// change what the player sees and hears (gauges, bars, fades, the view, the
// one sound-file stream, the nebula, backgrounds, storms, jump nodes) and
// keep no state of their own beyond the owners' globals.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/eventmusic.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "jumpnode/jumpnode.h"
#include "mission/missionparse.h"
#include "nebula/neblightning.h"
#include "sound/audiostr.h"
#include "starfield/starfield.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Field of view of the 3-D view at zoom 1, in radians.
static const float VIEW_FOV_PER_ZOOM = 1.3962634f;
// Pi divided by 180.
static const float DEGREES_TO_RADIANS = 0.0174532924f;
// A full circle, two pi. Divided by the field of view at zoom 1 it gives the largest zoom
// "reset-fov" accepts: 6.2831855 / 1.3962634 = 4.5.
static const float FOV_MAX_RADIANS = 6.2831855f;

// A negative node gives -1 again, so calls can be chained past the end of an argument list and the
// caller has to test only the last result.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// A missing argument counts as false and is not evaluated.
static bool arg_is_true(int node)
{
    return node >= 0 && sexp_result_is_true(sexp_eval(node));
}

// ---- HUD ------------------------------------------------------------------------

static int sexp_op_hud_disable(int node, int, int)
{
    // The sense is turned round: the operator's argument says "hide" while the call takes
    // "visible". Every number but 0 hides the HUD, negative ones included. Like all operators of
    // this family it returns 1, whether or not it changed anything.
    hud_set_visible(sexp_eval_num(node) == 0 ? 1 : 0);
    return 1;
}

// Here the number goes through as it is, without the reversal of "hud-disable", because both sides
// mean "hide all but the messages".
static int sexp_op_hud_disable_except_messages(int node, int, int)
{
    hud_set_messages_only(sexp_eval_num(node));
    return 1;
}

// The text buffer (HUD_GAUGE_NAME_LEN bytes) of a gauge in the current
// layout; null for a gauge that shows no text of its own.
static char *gauge_text(const hud_gauge_def *def)
{
    // The table-defined gauges come first, each with its own buffer; the range test guards the
    // array. All other gauges that have text share the one escort_header buffer. The pointer leads
    // straight into the current layout, so what the caller writes there is the change itself.
    if (def->custom >= 0 && def->custom < HUD_MAX_CUSTOM_GAUGES) {
        return Current_hud_layout.custom_texts[def->custom];
    }
    return def->has_text ? Current_hud_layout.escort_header : nullptr;
}

// "hud-set-text" and "hud-set-text-num": the text is cut to the buffer.
static int sexp_op_hud_set_text(int node, int, int op_value)
{
    const hud_gauge_def *def = hud_gauge_def_find(sexp_node_text(node));
    // An unknown gauge and one without text both end in a null buffer and leave the operator with
    // nothing to do. The second argument is then not evaluated.
    char *buf = def ? gauge_text(def) : nullptr;
    if (!buf) {
        return 1;
    }
    const int arg = next_arg(node);
    if (op_value == OP_HUD_SET_TEXT_NUM) {
        // The size passed includes the closing zero, so a long number is cut rather than written
        // past the buffer.
        snprintf(buf, HUD_GAUGE_NAME_LEN, "%d", sexp_eval_num(arg));
    } else {
        const char *text = sexp_node_text(arg);
        // A missing text argument empties the gauge's text instead of keeping the old one.
        engine_strlcpy(buf, text ? text : "", HUD_GAUGE_NAME_LEN);
    }
    return 1;
}

// The coordinates are written in place through a pointer into the current layout, X at index 0 and
// Y at index 1. An unknown gauge is skipped before either number is evaluated.
static int sexp_op_hud_set_coords(int node, int, int)
{
    const hud_gauge_def *def = hud_gauge_def_find(sexp_node_text(node));
    if (!def) {
        return 1;
    }
    const int x_node = next_arg(node);
    int *coords = hud_gauge_def_coords(&Current_hud_layout, def);
    coords[0] = sexp_eval_num(x_node);
    coords[1] = sexp_eval_num(next_arg(x_node));
    return 1;
}

// Only the gauges defined by tables carry an image frame.
static int sexp_op_hud_set_frame(int node, int, int)
{
    // For a gauge without a custom slot the operator does nothing, and its frame number is not
    // evaluated.
    const hud_gauge_def *def = hud_gauge_def_find(sexp_node_text(node));
    if (def && def->custom >= 0 && def->custom < HUD_MAX_CUSTOM_GAUGES) {
        Current_hud_layout.custom_frames[def->custom] = sexp_eval_num(next_arg(node));
    }
    return 1;
}

// The argument is read as text, so a formula there gives 0.
static int sexp_op_radar_set_max_range(int node, int, int)
{
    const char *text = sexp_node_text(node);
    // A node whose first link is not negative holds a nested formula, not a plain value.
    const bool literal = node >= 0 && Sexp_nodes[node].first < 0;
    // The last entry of the table is the longest range setting. A literal "5000" stores 5000.0,
    // and text that does not start with a number stores 0, since atof returns 0 for it.
    Radar_ranges[RR_COUNT - 1] = (literal && text) ? (float)atof(text) : 0.0f;
    return 1;
}

// ---- cutscene bars, fades and the view ----------------------------------------------

// The optional time argument in seconds; 0 when absent.
static float optional_seconds(int node)
{
    // The argument counts milliseconds, so 2500 becomes 2.5. A negative number stays negative; the
    // callers test for more than 0 and so treat it like a missing time.
    return node >= 0 ? (float)sexp_eval_num(node) / 1000.0f : 0.0f;
}

// Serves both "set-cutscene-bars" and "unset-cutscene-bars". The first step says whether the bars
// should be there, the second whether they slide or jump. Only these two flags are touched, so any
// other bit in Cutscene_bar_flags survives.
static int sexp_op_cutscene_bars(int node, int, int op_value)
{
    if (op_value == OP_SET_CUTSCENE_BARS) {
        Cutscene_bar_flags |= CUB_CUTSCENE;
    } else {
        Cutscene_bar_flags &= ~CUB_CUTSCENE;
    }
    const float seconds = optional_seconds(node);
    if (seconds > 0.0f) {
        // Progress starts from 0 again for each timed change; a value left by an earlier slide
        // would make this one begin part of the way through. With an argument of 1500 the bar time
        // becomes 1.5 seconds.
        Cutscene_bar_progress = 0.0f;
        Cutscene_bar_flags |= CUB_GRADUAL;
        Cutscene_bar_time = seconds;
    } else {
        // Clears what an earlier timed call may have left behind, so this change is not treated as
        // a slide.
        Cutscene_bar_flags &= ~CUB_GRADUAL;
    }
    return 1;
}

// With a time above 0 the operator only sets the length and kind of the fade. Without one it ends
// any fade in progress and sets the tint to zero in all four values, so that no fade colour stays
// on the screen.
static int sexp_op_fade_in(int node, int, int)
{
    const float seconds = optional_seconds(node);
    if (seconds > 0.0f) {
        Fade_time = seconds;
        Fade_type = FI_FADEIN;
    } else {
        Fade_type = FI_NONE;
        gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    return 1;
}

// The view keeps a zoom factor rather than an angle: degrees are converted.
static int sexp_op_set_fov(int node, int, int)
{
    // Worked through: 80 degrees is about 1.396 radians, which divided by the field of view at
    // zoom 1 gives a zoom of 1.0; 40 degrees gives 0.5.
    View_zoom = (float)sexp_eval_num(node) * DEGREES_TO_RADIANS / VIEW_FOV_PER_ZOOM;
    return 1;
}

static int sexp_op_reset_fov(int, int, int)
{
    // Cmdline_fov is already a zoom factor, so no conversion from degrees is needed as in
    // "set-fov". It is held between 0 and 4.5, the zoom that matches a full circle.
    float zoom = Cmdline_fov;
    if (zoom < 0.0f) {
        zoom = 0.0f;
    } else if (zoom > FOV_MAX_RADIANS / VIEW_FOV_PER_ZOOM) {
        zoom = FOV_MAX_RADIANS / VIEW_FOV_PER_ZOOM;
    }
    View_zoom = zoom;
    return 1;
}

static int sexp_op_reset_camera(int, int, int)
{
    // Only the free-camera bit is cleared, so a chase or external view chosen before is still in
    // force afterwards. Showing the HUD also undoes an earlier "hud-disable".
    Viewer_mode &= ~VM_FREECAMERA;
    hud_set_visible(1);
    return 1;
}

// The lock and the view are set independently: a false first argument with a second one unlocks
// the view and still switches it. Without the second argument the current view stays.
static int sexp_op_lock_perspective(int node, int, int)
{
    Perspective_locked = arg_is_true(node) ? 1 : 0;
    const int mode_node = next_arg(node);
    if (mode_node >= 0) {
        switch (sexp_eval_num(mode_node)) {
        case 0:
            // These cases assign the whole of Viewer_mode instead of changing single bits, so any
            // other mode bit, the free camera's included, is dropped along with the old view.
            Viewer_mode = 0;
            break;
        case 1:
            Viewer_mode = VM_CHASE;
            break;
        case 2:
            Viewer_mode = VM_EXTERNAL;
            break;
        case 3:
            Viewer_mode = VM_TOPDOWN;
            break;
        // A number outside 0 to 3 keeps the current view, though the lock above has already been
        // applied.
        default:
            break;
        }
    }
    return 1;
}

// Both calls are needed: setting the factor to 1 alone would leave an earlier lock in place, and
// the player could still not change the speed.
static int sexp_op_reset_time_compression(int, int, int)
{
    game_set_time_compression(1.0f, 0.0f);
    game_set_time_compression_lock(0);
    return 1;
}

// ---- music and the sound-file stream ------------------------------------------------

static int sexp_op_change_soundtrack(int node, int, int)
{
    // The name is handed on without any lookup, so the outcome for an unknown soundtrack is
    // decided by the event music code.
    event_music_change_soundtrack(sexp_node_text(node));
    return 1;
}

// A second file replaces the first; the file layer takes only plain names.
static int sexp_op_play_sound_from_file(int node, int, int)
{
    // With music turned off the operator ends before it evaluates anything or touches the stream.
    if (Cmdline_nomusic) {
        return 1;
    }
    if (Sexp_sound_stream >= 0) {
        audio_stream_close(Sexp_sound_stream, 1);
        // The handle must be dropped as soon as its stream is closed. If no name follows or the
        // new file does not open, the tests below would otherwise take the closed stream for a
        // live one.
        Sexp_sound_stream = -1;
    }
    const char *name = sexp_node_text(node);
    if (name) {
        Sexp_sound_stream = audio_stream_open(name, ASF_EVENTMUSIC);
    }
    // Only a number above 0 loops. It is evaluated even when the file could not be opened.
    const int loop = sexp_eval_num(next_arg(node)) > 0 ? 1 : 0;
    // A negative handle means that there is nothing to play. The sound runs at the event music
    // volume, in keeping with the stream type it was opened with.
    if (Sexp_sound_stream >= 0 && !audio_stream_is_playing(Sexp_sound_stream)) {
        audio_stream_play(Sexp_sound_stream, Event_music_volume, loop);
    }
    return 1;
}

static int sexp_op_close_sound_from_file(int node, int, int)
{
    // The argument is evaluated before the stream is looked at, so it takes effect even when
    // nothing is playing.
    const int fade = arg_is_true(node) ? 1 : 0;
    if (Sexp_sound_stream >= 0) {
        audio_stream_close(Sexp_sound_stream, fade);
        // With the handle back at -1 a second call finds nothing to close, and
        // "play-sound-from-file" starts afresh.
        Sexp_sound_stream = -1;
    }
    return 1;
}

// ---- environment ----------------------------------------------------------------

static int sexp_op_mission_set_nebula(int node, int, int)
{
    // Only numbers above 0 switch the nebula on; a negative one switches it off, unlike
    // "hud-disable", where any number but 0 counts.
    starfield_set_nebula(sexp_eval_num(node) > 0 ? 1 : 0);
    return 1;
}

// Background bitmaps and suns are numbered separately, each from 0; the last argument of the call
// picks the list, 1 for suns. A negative index is ignored.
static int sexp_op_remove_bitmap(int node, int, int op_value)
{
    const int index = sexp_eval_num(node);
    if (index >= 0) {
        starfield_remove_placed(index, op_value == OP_REMOVE_SUN_BITMAP ? 1 : 0);
    }
    return 1;
}

// Only a full-nebula mission has storms; an unknown storm keeps the current one.
static int sexp_op_nebula_change_storm(int node, int, int)
{
    if (!(Mission_info.flags & MISSION_FLAG_FULLNEB)) {
        return 1;
    }
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    // The name is looked up first so that lightning_select_storm is called only with a storm that
    // exists. The comparison heeds case, and the second limit keeps the loop inside the table
    // whatever the count says.
    for (int i = 0; i < Num_storm_types && i < LIGHTNING_MAX_STORM_TYPES; i++) {
        if (!strcmp(Lightning_storm_types[i].name, name)) {
            lightning_select_storm(name);
            break;
        }
    }
    return 1;
}

// One bit decides, so showing a visible node or hiding a hidden one changes nothing, and the
// node's other flags are kept. An unknown name is ignored.
static int sexp_op_show_hide_jumpnode(int node, int, int op_value)
{
    jump_node *jn = jumpnode_find(sexp_node_text(node));
    if (jn) {
        if (op_value == OP_HIDE_JUMPNODE) {
            jn->flags |= JN_HIDE;
        } else {
            jn->flags &= ~JN_HIDE;
        }
    }
    return 1;
}

static int sexp_op_set_jumpnode_model(int node, int, int)
{
    jump_node *jn = jumpnode_find(sexp_node_text(node));
    if (!jn) {
        return 1;
    }
    const int model_node = next_arg(node);
    const char *model = sexp_node_text(model_node);
    if (model) {
        // A missing third argument counts as false and gives the wireframe drawing. It is
        // evaluated only once both the node and a model name are there.
        jumpnode_set_model(jn, model, arg_is_true(next_arg(model_node)) ? 1 : 0);
    }
    return 1;
}

// Ties each operator to the function that carries it out. Functions listed twice tell their
// operators apart by op_value, mostly by testing for one and treating anything else as the other.
// A further operator given to such a function would therefore fall into the second branch unless
// the function is changed too.
static const sexp_body_row Sexp_hud_action_bodies[] = {
    {OP_HUD_DISABLE, sexp_op_hud_disable},
    {OP_HUD_DISABLE_EXCEPT_MESSAGES, sexp_op_hud_disable_except_messages},
    {OP_HUD_SET_TEXT, sexp_op_hud_set_text},
    {OP_HUD_SET_TEXT_NUM, sexp_op_hud_set_text},
    {OP_HUD_SET_COORDS, sexp_op_hud_set_coords},
    {OP_HUD_SET_FRAME, sexp_op_hud_set_frame},
    {OP_RADAR_SET_MAX_RANGE, sexp_op_radar_set_max_range},
    {OP_SET_CUTSCENE_BARS, sexp_op_cutscene_bars},
    {OP_UNSET_CUTSCENE_BARS, sexp_op_cutscene_bars},
    {OP_FADE_IN, sexp_op_fade_in},
    {OP_SET_FOV, sexp_op_set_fov},
    {OP_RESET_FOV, sexp_op_reset_fov},
    {OP_RESET_CAMERA, sexp_op_reset_camera},
    {OP_LOCK_PERSPECTIVE, sexp_op_lock_perspective},
    {OP_RESET_TIME_COMPRESSION, sexp_op_reset_time_compression},
    {OP_CHANGE_SOUNDTRACK, sexp_op_change_soundtrack},
    {OP_PLAY_SOUND_FROM_FILE, sexp_op_play_sound_from_file},
    {OP_CLOSE_SOUND_FROM_FILE, sexp_op_close_sound_from_file},
    {OP_MISSION_SET_NEBULA, sexp_op_mission_set_nebula},
    {OP_REMOVE_BACKGROUND_BITMAP, sexp_op_remove_bitmap},
    {OP_REMOVE_SUN_BITMAP, sexp_op_remove_bitmap},
    {OP_NEBULA_CHANGE_STORM, sexp_op_nebula_change_storm},
    {OP_SHOW_JUMPNODE, sexp_op_show_hide_jumpnode},
    {OP_HIDE_JUMPNODE, sexp_op_show_hide_jumpnode},
    {OP_SET_JUMPNODE_MODEL, sexp_op_set_jumpnode_model},
};

// One help row for each operator in the table above, in the same order. The units named here are
// those the functions convert from, such as milliseconds in optional_seconds and degrees in
// "set-fov", so both have to change together.
static const sexp_help_text Sexp_hud_action_help[] = {
    {OP_HUD_DISABLE,
     "hud-disable\r\n\tHides or shows the whole HUD.\r\n\r\nTakes 1 argument...\r\n"
     "\t1:\t1 to hide the HUD, 0 to show it."},
    {OP_HUD_DISABLE_EXCEPT_MESSAGES,
     "hud-disable-except-messages\r\n\tHides every HUD gauge but the messages, or shows them all again."
     "\r\n\r\nTakes 1 argument...\r\n\t1:\t1 to hide the gauges, 0 to show them."},
    {OP_HUD_SET_TEXT,
     "hud-set-text\r\n\tSets the text of a HUD gauge (cut to 31 characters).\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the gauge.\r\n\t2:\tThe text."},
    {OP_HUD_SET_TEXT_NUM,
     "hud-set-text-num\r\n\tSets the text of a HUD gauge to a number.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the gauge.\r\n\t2:\tThe number."},
    {OP_HUD_SET_COORDS,
     "hud-set-coords\r\n\tMoves a HUD gauge.\r\n\r\nTakes 3 arguments...\r\n\t1:\tName of the gauge.\r\n"
     "\t2:\tX coordinate.\r\n\t3:\tY coordinate."},
    {OP_HUD_SET_FRAME,
     "hud-set-frame\r\n\tChooses the picture frame a HUD gauge shows.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the gauge.\r\n\t2:\tFrame number."},
    {OP_RADAR_SET_MAX_RANGE,
     "radar-set-max-range\r\n\tSets the range of the radar's longest range setting.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tRange in meters."},
    {OP_SET_CUTSCENE_BARS,
     "set-cutscene-bars\r\n\tShows the black bars of a cutscene at the top and bottom of the screen."
     "\r\n\r\nTakes 0 or 1 arguments...\r\n\t1:\tMilliseconds the bars take to slide in (optional)."},
    {OP_UNSET_CUTSCENE_BARS,
     "unset-cutscene-bars\r\n\tRemoves the black bars of a cutscene.\r\n\r\n"
     "Takes 0 or 1 arguments...\r\n\t1:\tMilliseconds the bars take to slide out (optional)."},
    {OP_FADE_IN,
     "fade-in\r\n\tFades the screen in from its fade colour.\r\n\r\nTakes 0 or 1 arguments...\r\n"
     "\t1:\tMilliseconds the fade takes (optional; none shows the screen at once)."},
    {OP_SET_FOV,
     "set-fov\r\n\tSets the field of view of the view.\r\n\r\nTakes 1 argument...\r\n\t1:\tDegrees."},
    {OP_RESET_FOV, "reset-fov\r\n\tThe view's field of view returns to its default.\r\n\r\nTakes no arguments."},
    {OP_RESET_CAMERA,
     "reset-camera\r\n\tThe view returns from the mission camera to the player and the HUD shows again."
     "\r\n\r\nTakes no arguments."},
    {OP_LOCK_PERSPECTIVE,
     "lock-perspective\r\n\tStops or allows the player changing the view.\r\n\r\n"
     "Takes 1 or 2 arguments...\r\n\t1:\tTrue to lock the view, false to unlock it.\r\n"
     "\t2:\tView to show (optional): 0 cockpit, 1 chase, 2 external, 3 top-down."},
    {OP_RESET_TIME_COMPRESSION,
     "reset-time-compression\r\n\tTime runs at normal speed again and the player may change it."
     "\r\n\r\nTakes no arguments."},
    {OP_CHANGE_SOUNDTRACK,
     "change-soundtrack\r\n\tSwitches the mission's music.\r\n\r\nTakes 1 argument...\r\n"
     "\t1:\tName of the soundtrack."},
    {OP_PLAY_SOUND_FROM_FILE,
     "play-sound-from-file\r\n\tPlays a sound file as music, replacing one this operator started before."
     "\r\n\r\nTakes 1 or 2 arguments...\r\n\t1:\tName of the file.\r\n\t2:\tAbove 0 to loop it (optional)."},
    {OP_CLOSE_SOUND_FROM_FILE,
     "close-sound-from-file\r\n\tStops the sound file started by play-sound-from-file.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tTrue to fade it out, false to stop it at once."},
    {OP_MISSION_SET_NEBULA,
     "mission-set-nebula\r\n\tSwitches the full nebula on or off.\r\n\r\nTakes 1 argument...\r\n"
     "\t1:\tAbove 0 for on, else off."},
    {OP_REMOVE_BACKGROUND_BITMAP,
     "remove-background-bitmap\r\n\tRemoves a background bitmap.\r\n\r\nTakes 1 argument...\r\n"
     "\t1:\tIndex of the bitmap, from 0."},
    {OP_REMOVE_SUN_BITMAP,
     "remove-sun-bitmap\r\n\tRemoves a sun.\r\n\r\nTakes 1 argument...\r\n\t1:\tIndex of the sun, from 0."},
    {OP_NEBULA_CHANGE_STORM,
     "nebula-change-storm\r\n\tChanges the lightning storm of a full-nebula mission.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the storm."},
    {OP_SHOW_JUMPNODE,
     "show-jumpnode\r\n\tShows a hidden jump node.\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the jump node."},
    {OP_HIDE_JUMPNODE,
     "hide-jumpnode\r\n\tHides a jump node.\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the jump node."},
    {OP_SET_JUMPNODE_MODEL,
     "set-jumpnode-model\r\n\tGives a jump node another model.\r\n\r\nTakes 3 arguments...\r\n"
     "\t1:\tName of the jump node.\r\n\t2:\tModel file name.\r\n"
     "\t3:\tTrue to draw the model solid, false as wireframe."},
};

// Hands over the two tables, bodies and help, each with a row count taken from its array, so new
// rows need no change here.
void sexp_family_hud_actions_register()
{
    sexp_register_operator_bodies(Sexp_hud_action_bodies,
                                  (int)(sizeof(Sexp_hud_action_bodies) / sizeof(Sexp_hud_action_bodies[0])));
    sexp_register_help_texts(Sexp_hud_action_help,
                             (int)(sizeof(Sexp_hud_action_help) / sizeof(Sexp_hud_action_help[0])));
}
