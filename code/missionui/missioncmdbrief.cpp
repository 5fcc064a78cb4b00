// The command briefing screen.

#include "missionui/missioncmdbrief.h"
#include "missionui/missioncmdbrief_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionbriefcommon.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "palman/palman.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "sexp/sexp.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Runs a screen that shows a team's stages one after another, each with an animation, text and
// perhaps a voice. cmd_brief_init picks the team's data, loads the art, animations and voices and
// starts stage 0; cmd_brief_do_frame then reads input, starts the voice once the text is ready,
// moves on by itself and draws. Each stage change passes through cmd_brief_new_stage, which resets
// the text, the voice and, when needed, the animation. The functions share the variables below,
// and this flag is set at the very end of the setup, so a frame without it just posts the event
// for the briefing. cmd_brief_close stops playback before it frees what the setup loaded.
int Cmd_brief_inited = 0;
int Cmd_brief_stage = 0;
// Chosen in cmd_brief_init by which background loads. It decides the mask, the number of buttons
// and the width the text is broken to, so it has to be settled before any of these is used.
int Cmd_brief_wide_layout = 0;
int Cmd_brief_background = -1;
anim_instance *Cmd_brief_anim_instance = nullptr;
// Holds the stage that owns the animation, not the stage shown: when stage 2 borrows stage 0's
// animation this is 0, and moving between the two lets the animation run on.
int Cmd_brief_anim_stage = -1;
// A copy of the stage's wave handle. Stopping the voice leaves the stream open for another play;
// cmd_brief_close closes it through the stage.
int Cmd_brief_voice = -1;
// Screen state: set up; the stage shown; the layout (1: "CommandBriefb"
// with the text scroll buttons, 0: "CommandBrief" without); the playing
// animation and the stage it belongs to (-1 none); the voice playing (-1
// none); paused; the text's 2-second moment reached; when that happened and
// when the stage was done (timer_milliseconds, 0 none); the first text line.
static int Cmd_brief_paused = 0;
// Set by cmd_brief_do_frame when brief_render_text reports it, cleared by a stage change or stop.
// Until it is set no voice starts and no stage advances.
static int Cmd_brief_text_ready = 0;
static int Cmd_brief_ready_time = 0;
// May lie in the future: a stage without a voice gets its whole reading time added in advance, and
// the advance test then waits for the clock to catch up.
static int Cmd_brief_done_time = 0;
int Cmd_brief_top_line = 0;
// 256 colours of three bytes each, copied from the shown animation, so that gr_set_palette is
// handed memory that does not go away with the animation.
static ubyte Cmd_brief_palette[768];

namespace {

const int SND_HELP = 6;
const int SND_OPTIONS = 5;
const int SND_CONTINUE = 7;
const int SND_TEXT_SCROLL = 9;
const int SND_REFUSED = 10;
const int SND_STAGE = 14;
const int SND_PAUSE = 18;

// A stage is done this long after its voice ends (or its text time is up)
// before the next one starts.
const int DONE_PAUSE_MS = 999;
const int MIN_TEXT_MS = 5000;
// Reading time per text line when no voice sets the pace. One line would give 3500 ms, so
// MIN_TEXT_MS lifts it to 5000; two lines give 7000.
const int MS_PER_LINE = 3500;
const int ANIM_LOAD_ATTEMPTS = 6;
const char *const DEFAULT_ANIM = "CB_default";

UI_WINDOW Cmd_brief_window;

// First index is cmd_res(), second the CMD_BRIEF_BUTTON number. The order has to follow those
// numbers, because the loops pass the index straight to cmd_brief_button_do. The last two rows
// exist as gadgets only in the wide layout.
ui_button_info Cmd_brief_buttons[2][NUM_CMD_BRIEF_BUTTONS] = {
    {
        ui_button_info("CBB_00", 504, 221, -1, -1, 0),
        ui_button_info("CBB_01", 527, 221, -1, -1, 1),
        ui_button_info("CBB_02", 555, 221, -1, -1, 2),
        ui_button_info("CBB_03", 583, 221, -1, -1, 3),
        ui_button_info("CBB_04", 607, 221, -1, -1, 4),
        ui_button_info("CBB_05", 539, 431, -1, -1, 5),
        ui_button_info("CBB_06", 538, 455, -1, -1, 6),
        ui_button_info("CBB_07", 575, 432, -1, -1, 7),
        ui_button_info("CBB_08", 615, 144, -1, -1, 8),
        ui_button_info("CBB_09", 615, 186, -1, -1, 9),
    },
    {
        ui_button_info("2_CBB_00", 806, 354, -1, -1, 0),
        ui_button_info("2_CBB_01", 844, 354, -1, -1, 1),
        ui_button_info("2_CBB_02", 888, 354, -1, -1, 2),
        ui_button_info("2_CBB_03", 933, 354, -1, -1, 3),
        ui_button_info("2_CBB_04", 971, 354, -1, -1, 4),
        ui_button_info("2_CBB_05", 863, 690, -1, -1, 5),
        ui_button_info("2_CBB_06", 861, 728, -1, -1, 6),
        ui_button_info("2_CBB_07", 920, 692, -1, -1, 7),
        ui_button_info("2_CBB_08", 985, 232, -1, -1, 8),
        ui_button_info("2_CBB_09", 985, 299, -1, -1, 9),
    },
};

// Indexed by button; -1 means no key. The keys are set in a loop over button_count(), so Up and
// Down are bound only when the scroll buttons exist.
const int BUTTON_HOTKEYS[NUM_CMD_BRIEF_BUTTONS] = {KEY_SHIFTED_BIT | KEY_LEFT,
                                                   KEY_LEFT,
                                                   -1,
                                                   KEY_RIGHT,
                                                   KEY_SHIFTED_BIT | KEY_RIGHT,
                                                   KEY_F1,
                                                   KEY_F2,
                                                   KEY_CTRLED_BIT | KEY_ENTER,
                                                   KEY_UP,
                                                   KEY_DOWN};

struct cmd_brief_label {
    const char *text;
    int id;
    // Position by [resolution][x, y].
    int pos[2][2];
    int button;
    int colour_set;
};
// All three labels belong to buttons numbered 5 to 7, which exist in both layouts, so
// cmd_brief_init can add them without asking for the layout.
const cmd_brief_label LABELS[3] = {
    {"Help", 928, {{500, 440}, {800, 704}}, CMD_BRIEF_BUTTON_HELP, UI_XSTR_COLOR_GREEN},
    {"Options", 1036, {{479, 464}, {797, 743}}, CMD_BRIEF_BUTTON_OPTIONS, UI_XSTR_COLOR_GREEN},
    {"Continue", 1069, {{564, 413}, {917, 661}}, CMD_BRIEF_BUTTON_ACCEPT, UI_XSTR_COLOR_PINK},
};

// [layout][res]
const char *const BACKGROUNDS[2][2] = {{"CommandBrief", "2_CommandBrief"}, {"CommandBriefb", "2_CommandBriefb"}};
const char *const MASKS[2][2] = {{"CommandBrief-m", "2_CommandBrief-m"}, {"CommandBrief-mb", "2_CommandBrief-mb"}};
// By [layout][resolution]: x, y, width, height. The second layout is narrower to clear the scroll
// buttons at x 615: its box ends at 17 + 587 = 604, the other at 17 + 606 = 623.
const int TEXT_BOX[2][2][4] = {{{17, 109, 606, 108}, {28, 174, 969, 174}}, {{17, 109, 587, 108}, {28, 174, 939, 174}}};
// Text lines that fit the box, by resolution. Scrolling down and the "more" mark both depend on
// it, so it has to agree with the box height and the font.
const int VISIBLE_LINES[2] = {10, 17};
const int ANIM_CENTRE[2][2] = {{246, 358}, {394, 573}};
const int STAGE_LINE_Y[2] = {90, 145};

int cmd_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// Gives 8 in the narrow layout and 10 in the wide one. Loops over the buttons have to stop here,
// since the scroll buttons are never created in the narrow layout.
int button_count()
{
    return Cmd_brief_wide_layout ? NUM_CMD_BRIEF_BUTTONS : CMD_BRIEF_BUTTON_ACCEPT + 1;
}

const int *text_box()
{
    return TEXT_BOX[Cmd_brief_wide_layout ? 1 : 0][cmd_res()];
}

// Index of the last stage, so a briefing with no stages gives -1; cmd_brief_init sets up nothing
// in that case.
int last_stage()
{
    return Cur_cmd_brief ? Cur_cmd_brief->num_stages - 1 : 0;
}

// Checked access to a stage: null without a briefing, for a negative index, and past either the
// briefing's count or the array. Callers test for null rather than checking the index themselves.
cmd_brief_stage *stage_record(int s)
{
    if (!Cur_cmd_brief || s < 0 || s >= Cur_cmd_brief->num_stages || s >= MAX_CMD_BRIEF_STAGES) {
        return nullptr;
    }
    return &Cur_cmd_brief->stages[s];
}

// The mission variables in each stage's text, through a buffer of the
// command briefing's text limit: the stage's own copy is only as long as
// the file's text.
void replace_stage_variables(cmd_brief *cb)
{
    char *buffer = (char *)mem_alloc(CMD_BRIEF_TEXT_MAX);
    for (int i = 0; i < cb->num_stages && i < MAX_CMD_BRIEF_STAGES; i++) {
        cmd_brief_stage &st = cb->stages[i];
        if (!st.text) {
            continue;
        }
        strncpy(buffer, st.text, CMD_BRIEF_TEXT_MAX - 1);
        // strncpy writes no terminator when the source fills the buffer, so a text of the limit or
        // longer is cut and closed here.
        buffer[CMD_BRIEF_TEXT_MAX - 1] = '\0';
        if (!sexp_replace_variables_in_text(buffer, CMD_BRIEF_TEXT_MAX)) {
            continue;
        }
        // The new text may be longer than the old, so it gets a block of its own exact size. It is
        // copied from the buffer, which is why the old block can be freed before the pointer is
        // replaced.
        char *copy = (char *)mem_alloc(strlen(buffer) + 1);
        strcpy(copy, buffer);
        mem_free(st.text);
        st.text = copy;
    }
    mem_free(buffer);
}

bool default_anim_name(const char *name)
{
    return name[0] == '\0' || !strcasecmp(name, "<default>") || !strcasecmp(name, "none.ani");
}

// Gives the stage an animation of its own or a reference to an earlier stage with the same file
// name. The earlier stages must have been handled already, because their anim_ref is read here;
// cmd_brief_init calls this in rising order.
void cmd_brief_load_anim(int stage)
{
    cmd_brief_stage *st = stage_record(stage);
    if (!st) {
        return;
    }
    for (int j = 0; j < stage; j++) {
        const cmd_brief_stage &earlier = Cur_cmd_brief->stages[j];
        if (!strcasecmp(earlier.ani_filename, st->ani_filename)) {
            // Points straight at the owner and never at another borrower, so anim_owner needs a
            // single step. If stages 0 and 1 name the same file, stage 1 gets 0.
            st->anim_ref = (earlier.anim_ref == -1) ? j : earlier.anim_ref;
            // A borrower keeps no pointer of its own, so cmd_brief_close frees the shared
            // animation once.
            st->cmd_anim = nullptr;
            return;
        }
    }
    st->anim_ref = -1;
    if (default_anim_name(st->ani_filename)) {
        strncpy(st->ani_filename, DEFAULT_ANIM, sizeof(st->ani_filename) - 1);
        st->ani_filename[sizeof(st->ani_filename) - 1] = '\0';
    }
    st->cmd_anim = nullptr;
    for (int attempt = 0; attempt < ANIM_LOAD_ATTEMPTS && !st->cmd_anim; attempt++) {
        st->cmd_anim = anim_load(st->ani_filename, 1);
    }
    if (!st->cmd_anim) {
        // Last resort after the repeated tries. It may fail too and leave null, which
        // cmd_brief_new_stage tests before it plays or takes a palette.
        st->cmd_anim = anim_load(DEFAULT_ANIM, 1);
    }
}

// The stage whose animation stage s shows.
int anim_owner(int s)
{
    const cmd_brief_stage *st = stage_record(s);
    if (!st) {
        return s;
    }
    return st->anim_ref == -1 ? s : st->anim_ref;
}

// Forgetting the handle also lets cmd_brief_do_frame start the same voice again, because it
// compares the stage's wave with this value.
void stop_voice()
{
    if (Cmd_brief_voice >= 0) {
        audio_stream_stop(Cmd_brief_voice, 1, 0);
    }
    Cmd_brief_voice = -1;
}

// Shows a stage from its beginning; an index without a record changes nothing. The text is laid
// out again and the voice stopped, but an animation shared with the stage before keeps running
// instead of starting over.
void cmd_brief_new_stage(int stage)
{
    cmd_brief_stage *st = stage_record(stage);
    if (!st) {
        return;
    }
    Cmd_brief_stage = stage;
    // Breaks the text to the width of the current layout and resolution and thereby sets the line
    // count that scrolling and timing use.
    brief_color_text_init(st->text, text_box()[2], 0);

    const int a = anim_owner(stage);
    if (Cmd_brief_anim_instance && a != Cmd_brief_anim_stage) {
        anim_stop(Cmd_brief_anim_instance);
        Cmd_brief_anim_instance = nullptr;
    }
    Cmd_brief_text_ready = 0;
    stop_voice();

    cmd_brief_stage *owner = stage_record(a);
    if (a != Cmd_brief_anim_stage) {
        if (owner && owner->cmd_anim) {
            anim *ani = owner->cmd_anim;
            const int res = cmd_res();
            anim_play_struct aps;
            // Turns the centre into a top left corner. At the lower resolution a 300 by 200
            // animation goes to 246 - 150 = 96 and 358 - 100 = 258.
            anim_play_init(&aps, ani, ANIM_CENTRE[res][0] - ani->width / 2, ANIM_CENTRE[res][1] - ani->height / 2);
            aps.looped = 1;
            Cmd_brief_anim_instance = anim_play(&aps);
        }
        // Noted even when the owner has no animation, so that the value names the owner dealt with
        // last, whether or not something plays.
        Cmd_brief_anim_stage = a;
    }
    if (owner && owner->cmd_anim) {
        memcpy(Cmd_brief_palette, owner->cmd_anim->palette, sizeof(Cmd_brief_palette));
        gr_set_palette(owner->cmd_anim->name, Cmd_brief_palette, 1);
    }
    Cmd_brief_top_line = 0;
}

// Carries out one button. At either end of the briefing a stage button plays the refusal sound and
// leaves the stage running, so it does not restart.
void cmd_brief_button_do(int button)
{
    const int last = last_stage();
    switch (button) {
    case CMD_BRIEF_BUTTON_FIRST_STAGE:
        if (Cmd_brief_stage == 0) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            cmd_brief_new_stage(0);
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case CMD_BRIEF_BUTTON_PREV_STAGE:
        if (Cmd_brief_stage == 0) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            cmd_brief_new_stage(Cmd_brief_stage - 1);
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case CMD_BRIEF_BUTTON_PAUSE:
        gamesnd_play_interface_sound(SND_PAUSE);
        if (Player) {
            // Flips the player's own setting for moving on automatically. It is separate from
            // Cmd_brief_paused, which the pause and unpause calls use for sound and animation.
            Player->auto_advance = !Player->auto_advance;
        }
        break;
    case CMD_BRIEF_BUTTON_NEXT_STAGE:
        if (Cmd_brief_stage >= last) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            cmd_brief_new_stage(Cmd_brief_stage + 1);
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case CMD_BRIEF_BUTTON_LAST_STAGE:
        if (Cmd_brief_stage >= last) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            cmd_brief_new_stage(last);
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case CMD_BRIEF_BUTTON_HELP:
        launch_context_help();
        gamesnd_play_interface_sound(SND_HELP);
        break;
    case CMD_BRIEF_BUTTON_OPTIONS:
        gamesnd_play_interface_sound(SND_OPTIONS);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case CMD_BRIEF_BUTTON_ACCEPT:
        gameseq_post_event(GS_EVENT_START_BRIEFING);
        gamesnd_play_interface_sound(SND_CONTINUE);
        break;
    case CMD_BRIEF_BUTTON_SCROLL_UP:
        Cmd_brief_top_line--;
        if (Cmd_brief_top_line < 0) {
            Cmd_brief_top_line = 0;
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            gamesnd_play_interface_sound(SND_TEXT_SCROLL);
        }
        break;
    case CMD_BRIEF_BUTTON_SCROLL_DOWN:
        if (Num_brief_text_lines[0] - Cmd_brief_top_line - 1 >= VISIBLE_LINES[cmd_res()]) {
            Cmd_brief_top_line++;
            gamesnd_play_interface_sound(SND_TEXT_SCROLL);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    default:
        break;
    }
}

// Writes the mark over a black patch near the middle of the box's lower edge. The patch is 3 wider
// than the word, which starts 2 in from the left, so text beneath does not show through.
void draw_more_mark()
{
    const int *box = text_box();
    const char *more = XSTR("more", 1469);
    int w = 0, th = 0;
    gr_get_string_size(&w, &th, more);
    const int x = box[2] / 2 + box[0] - 12;
    const int y = box[1] + box[3] - 2;
    gr_set_color(0, 0, 0);
    gr_draw_rect(x, y, w + 3, th, true);
    gr_set_color(126, 6, 6);
    gr_screen.gf_string(x + 2, y, more, true);
}

}  // namespace

// Prepares the screen for one team; a team out of range becomes 0. A red alert mission or a
// briefing without stages returns early with Cmd_brief_inited still 0 and nothing loaded.
void cmd_brief_init(int team)
{
    common_music_init(0);
    Cmd_brief_inited = 0;
    if (team < 0 || team >= MAX_TEAM_BRIEFINGS) {
        team = 0;
    }
    Cur_cmd_brief = &Cmd_briefs[team];
    replace_stage_variables(Cur_cmd_brief);

    if (red_alert_mission()) {
        gameseq_post_event(GS_EVENT_RED_ALERT);
        return;
    }
    if (Cur_cmd_brief->num_stages <= 0) {
        return;
    }

    gr_screen.gf_clear();
    const int was_hidden = mouse_hidden;
    // Shows one empty picture without the pointer while the loading below goes on, then restores
    // the pointer's former state.
    mouse_hidden = 1;
    gr_flip();
    mouse_hidden = was_hidden;

    const int res = cmd_res();
    // Tries the layout with scroll buttons first and falls back when its background is not there.
    // The mask, the buttons and the text width below all follow this choice.
    Cmd_brief_wide_layout = 1;
    Cmd_brief_background = bm_load(BACKGROUNDS[1][res]);
    if (Cmd_brief_background < 0) {
        Cmd_brief_wide_layout = 0;
        Cmd_brief_background = bm_load(BACKGROUNDS[0][res]);
    }

    Cmd_brief_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Cmd_brief_window.set_mask_bmap(MASKS[Cmd_brief_wide_layout][res]);
    for (int i = 0; i < button_count(); i++) {
        ui_button_info &b = Cmd_brief_buttons[res][i];
        b.button.create(&Cmd_brief_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    for (const cmd_brief_label &l : LABELS) {
        Cmd_brief_window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1],
                                  &Cmd_brief_buttons[res][l.button].button, l.colour_set, -1);
    }
    for (int i = 0; i < button_count(); i++) {
        if (BUTTON_HOTKEYS[i] >= 0) {
            Cmd_brief_buttons[res][i].button.set_hotkey(BUTTON_HOTKEYS[i]);
        }
    }

    help_overlay_load(HELP_COMMAND);
    help_overlay_set_state(HELP_COMMAND, 0);

    for (int i = 0; i < Cur_cmd_brief->num_stages && i < MAX_CMD_BRIEF_STAGES; i++) {
        cmd_brief_load_anim(i);
    }
    for (int i = 0; i < Cur_cmd_brief->num_stages && i < MAX_CMD_BRIEF_STAGES; i++) {
        cmd_brief_stage &st = Cur_cmd_brief->stages[i];
        // Preset to -1, so a stage whose voice is empty or "none" has no handle and is timed by
        // its text.
        st.wave = -1;
        if (st.wave_filename[0] && strcasecmp(st.wave_filename, "none") != 0) {
            st.wave = audio_stream_open(st.wave_filename, ASF_VOICE);
        }
    }

    Cmd_brief_voice = -1;
    Cmd_brief_anim_instance = nullptr;
    // With -1 here stage 0's owner always differs, so the call below starts the animation.
    Cmd_brief_anim_stage = -1;
    Cmd_brief_ready_time = 0;
    Cmd_brief_done_time = 0;
    cmd_brief_new_stage(0);
    Cmd_brief_paused = 0;
    Cmd_brief_inited = 1;
}

// One frame in a fixed order: help overlay and keys, buttons, voice and automatic advance,
// drawing. The text is drawn last of these, so the moment it becomes ready takes effect in the
// next frame.
void cmd_brief_do_frame(float frametime)
{
    if (!Cmd_brief_inited) {
        gameseq_post_event(GS_EVENT_START_BRIEFING);
        return;
    }
    const int res = cmd_res();
    const bool help_on = help_overlay_active(HELP_COMMAND) != 0;
    if (help_on) {
        // The press that opened the overlay is cleared from the Help button before the window
        // stops serving its gadgets.
        Cmd_brief_buttons[res][CMD_BRIEF_BUTTON_HELP].button.reset_status();
        Cmd_brief_window.set_ignore_gadgets(1);
    }

    int k = Cmd_brief_window.process(-1, 1);
    if (k > 0) {
        k &= ~0x8000;
    }
    // Any key or a mouse release closes the overlay and is used up by that: k becomes 0, so an
    // Escape that closes the help does not also leave the screen.
    if (help_overlay_active(HELP_COMMAND)
        && (k > 0 || (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED))) {
        help_overlay_set_state(HELP_COMMAND, 0);
        Cmd_brief_window.set_ignore_gadgets(0);
        k = 0;
    }
    if (!help_overlay_active(HELP_COMMAND)) {
        Cmd_brief_window.set_ignore_gadgets(0);
    }

    if (k == KEY_ESC) {
        common_music_close();
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }

    for (int i = 0; i < button_count(); i++) {
        if (Cmd_brief_buttons[res][i].button.pressed()) {
            cmd_brief_button_do(i);
        }
    }

    // Fetched after the buttons, because one of them may just have changed the stage.
    const cmd_brief_stage *st = stage_record(Cmd_brief_stage);
    const int now = timer_milliseconds();
    if (Cmd_brief_text_ready) {
        if (Cmd_brief_ready_time == 0) {
            Cmd_brief_ready_time = now;
            // Drops the finish time left over from the stage before; otherwise the new stage would
            // count as done at once.
            Cmd_brief_done_time = 0;
        }
        // True once per stage, since the handle is noted below. A stage without a voice has -1
        // here and matches the state after stop_voice.
        if (Briefing_voice_enabled && st && st->wave != Cmd_brief_voice) {
            stop_voice();
            if (st->wave >= 0) {
                audio_stream_play(st->wave, Master_voice_volume, 0);
            }
            Cmd_brief_voice = st->wave;
        }
    } else {
        Cmd_brief_ready_time = 0;
    }

    common_music_do();

    if (Cmd_brief_text_ready && !Cmd_brief_paused) {
        if (Cmd_brief_done_time) {
            // A text of 3 lines ready at 10000 is done at 10000 + 10500 = 20500, and the next
            // stage starts from 21500 on. Before that the difference is negative or too small.
            if (now - Cmd_brief_done_time > DONE_PAUSE_MS && Player && Player->auto_advance
                && Cmd_brief_stage < last_stage()) {
                // The next stage waits for the animation's first pass.
                const bool first_pass = Cmd_brief_anim_instance && anim_playing(Cmd_brief_anim_instance)
                                        && Cmd_brief_anim_instance->loop_count == 0;
                if (!first_pass) {
                    cmd_brief_new_stage(Cmd_brief_stage + 1);
                }
            }
        } else if (Briefing_voice_enabled && Cmd_brief_voice >= 0) {
            if (!audio_stream_is_playing(Cmd_brief_voice)) {
                Cmd_brief_done_time = now;
            }
        } else {
            const int lines = Num_brief_text_lines[0];
            Cmd_brief_done_time = Cmd_brief_ready_time + std::max(MIN_TEXT_MS, MS_PER_LINE * lines);
        }
    }

    int bw = 0, bh = 0;
    if (Cmd_brief_background >= 0) {
        bm_get_info(Cmd_brief_background, &bw, &bh);
    }
    // A background that fills the screen covers the old picture, so clearing is needed only when
    // it is missing or of another size.
    if (Cmd_brief_background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Cmd_brief_background >= 0) {
        gr_screen.gf_set_bitmap(Cmd_brief_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    // Raised only around the rendering of the animations and lowered again before anything else is
    // drawn.
    Palette_anim_flag = 1;
    anim_render_all(0, frametime);
    Palette_anim_flag = 0;

    Cmd_brief_window.draw();
    if (Player && !Player->auto_advance) {
        Cmd_brief_buttons[res][CMD_BRIEF_BUTTON_PAUSE].button.draw_forced(2);
    }

    const int *box = text_box();
    gr_set_font(0);
    gr_set_color(160, 144, 160);
    char stage_line[64];
    snprintf(stage_line, sizeof(stage_line), XSTR("Stage %d of %d", 464), Cmd_brief_stage + 1,
             Cur_cmd_brief ? Cur_cmd_brief->num_stages : 0);
    int sw = 0, sh = 0;
    gr_get_string_size(&sw, &sh, stage_line);
    // Right-aligned: the measured width is taken off the right edge of the text box.
    gr_screen.gf_string(box[0] + box[2] - sw, STAGE_LINE_Y[res], stage_line, true);

    if (brief_render_text(Cmd_brief_top_line, box[0], box[1], box[3], frametime, 0, 1)) {
        Cmd_brief_text_ready = 1;
    }
    if (Num_brief_text_lines[0] - Cmd_brief_top_line > VISIBLE_LINES[res]) {
        draw_more_mark();
    }

    help_overlay_maybe_blit(HELP_COMMAND);
    gr_flip();
}

// Replays the stage from its start. After cmd_brief_stop_stage has set the animation's stage to
// -1, this brings the animation back as well.
void cmd_brief_enter_stage()
{
    cmd_brief_new_stage(Cmd_brief_stage);
}

// Ends playback but keeps the loaded animations and open streams, so the stage can be started
// again without loading. The -1 at the end forces the next cmd_brief_new_stage to play the
// animation anew.
void cmd_brief_stop_stage()
{
    if (Cmd_brief_anim_instance) {
        anim_stop(Cmd_brief_anim_instance);
        Cmd_brief_anim_instance = nullptr;
    }
    Cmd_brief_text_ready = 0;
    stop_voice();
    Cmd_brief_anim_stage = -1;
}

void cmd_brief_pause()
{
    if (Cmd_brief_paused) {
        return;
    }
    // Also holds back the automatic advance, which cmd_brief_do_frame skips while this is set.
    Cmd_brief_paused = 1;
    if (Cmd_brief_anim_instance) {
        anim_pause(Cmd_brief_anim_instance);
    }
    if (Cmd_brief_voice >= 0) {
        audio_stream_pause(Cmd_brief_voice);
    }
    if (Brief_music_stream >= 0) {
        audio_stream_pause(Brief_music_stream);
    }
}

void cmd_brief_unpause()
{
    if (!Cmd_brief_paused) {
        return;
    }
    Cmd_brief_paused = 0;
    if (Cmd_brief_anim_instance) {
        anim_unpause(Cmd_brief_anim_instance);
    }
    if (Cmd_brief_voice >= 0) {
        audio_stream_unpause(Cmd_brief_voice);
    }
    if (Brief_music_stream >= 0) {
        audio_stream_unpause(Brief_music_stream);
    }
}

void cmd_brief_close()
{
    if (!Cmd_brief_inited) {
        return;
    }
    // Playback has to end first: the loop below closes the streams and frees the animations that
    // it uses.
    cmd_brief_stop_stage();
    if (Cur_cmd_brief) {
        for (int i = 0; i < Cur_cmd_brief->num_stages && i < MAX_CMD_BRIEF_STAGES; i++) {
            cmd_brief_stage &st = Cur_cmd_brief->stages[i];
            if (st.wave >= 0) {
                audio_stream_close(st.wave, 0);
            }
            st.wave = -1;
            // Only the stage that loaded an animation has anim_ref -1 and frees it; borrowers are
            // skipped, so nothing is freed twice.
            if (st.anim_ref == -1 && st.cmd_anim) {
                anim_free(st.cmd_anim);
            }
            st.cmd_anim = nullptr;
        }
    }
    if (Cmd_brief_background >= 0) {
        bm_release(Cmd_brief_background);
        Cmd_brief_background = -1;
    }
    help_overlay_unload(HELP_COMMAND);
    Cmd_brief_window.destroy();
    game_flush_input();
    Cmd_brief_inited = 0;
}
