// Training missions: the directives list and the instructor's messages.
#include "mission/missiontraining.h"
#include "mission/missiontraining_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "controlconfig/controlsconfig.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/alphacolors.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "parse/sexp.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <cstdio>
#include <cstring>

// Keeps the list of directives and presents the instructor's messages with voice and coloured
// text. mission_training_init clears the state for a new mission, mission_training_frame rebuilds
// the directive list from the mission events, and mission_training_render starts queued messages
// that are due and draws the list and the message box. Starting a message expands its tokens,
// moves its colour tags into a table and splits the text into lines. Table and lines point into
// Training_buf, so text, table and lines have to be replaced together.
int Training_message_paused = 0;

// Each word is an index into Mission_events, with TRAINING_LINE_KEY set on the line that shows the
// event's key hint.
int Training_obj_lines[MAX_TRAINING_OBJ_LINES];
int Training_obj_num_lines = 0;

// The first Training_message_queue_count entries are in use. An entry owns its special_text, and
// unused entries hold null there, which lets the clearing loops go over the whole array.
training_message_queue_entry Training_message_queue[MAX_TRAINING_MESSAGE_QUEUE];
int Training_message_queue_count = 0;

char Training_buf[TRAINING_MESSAGE_LENGTH];
int Training_message_lines = 0;
// The current message: expanded text, its lines at 250 pixels, markup.
static char *Training_line_starts[TRAINING_MESSAGE_MAX_LINES];
static int Training_line_lengths[TRAINING_MESSAGE_MAX_LINES];
// Sorted by position in Training_buf. A null position ends the used part when the table is not
// full, and readers stop there.
training_markup Training_markup[TRAINING_MAX_MARKUP];
// Timestamp at which the box disappears; 0 means that no end has been set, as while a voice is
// playing.
int Training_message_end = 0;
// An index into Message_waves. The handle below belongs to a stream or to a sound depending on
// Training_voice_is_stream, so the three are kept in step: stopping and querying pick their
// interface by that flag.
int Training_voice = -1;
int Training_voice_handle = -1;
int Training_voice_is_stream = 0;
int Training_message_visible = 0;
int Training_failed = 0;

// Player flags a training mission starts without: speed matching, the
// squad menu, automatic targeting and matching, linked weapons.
#define TRAINING_CLEARED_PLAYER_FLAGS                                                                             \
    (PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_MSG_MENU | PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH |          \
     PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_DUAL_SECONDARY)

// A satisfied directive blinks this long after it was satisfied, with this
// period (light blue in the first half, white in the second).
#define DIRECTIVE_BLINK_MS 2000
#define DIRECTIVE_BLINK_PERIOD_MS 400
// How long satisfied and failed lines stay worth showing while ordering.
#define DIRECTIVE_SATISFIED_KEEP_SECONDS 5
#define DIRECTIVE_FAILED_KEEP_SECONDS 7
// Text width of a directive before it wraps once.
#define DIRECTIVE_TEXT_WIDTH 167
#define DIRECTIVE_ROW_HEIGHT 9
#define TRAINING_BOX_WIDTH 266
// The text stays this long after the voice has ended.
#define TRAINING_VOICE_TAIL_MS 2000

// The three pieces of the directives gauge: top, one row, bottom.
#define DIRECTIVE_ANIM_TOP 0
#define DIRECTIVE_ANIM_ROW 1
#define DIRECTIVE_ANIM_BOTTOM 2
#define DIRECTIVE_NUM_ANIMS 3
struct directive_anim {
    int first_frame;
    int num_frames;
};
// A first_frame of -1 marks a piece without a bitmap, which drawing and paging in pass over.
static directive_anim Directive_anims[DIRECTIVE_NUM_ANIMS] = {{-1, 0}, {-1, 0}, {-1, 0}};
// Holds the bm_generation value under which the pieces were loaded, not a plain yes or no.
int Directive_anims_loaded = 0;
static const char *const Directive_anim_names[DIRECTIVE_NUM_ANIMS] = {"directives1", "directives2", "directives3"};

// Positions by base resolution (640x480, 1024x768).
struct directive_layout {
    int top_x, top_y;
    int title_x, title_y;
    int row_x, row_y;
    int text_base_y;
    int box_x, box_y;
};
// The values follow the order of the fields: in the first row the gauge rows start at (5, 190),
// their text at y 187, and the message box sits at (174, 40).
static const directive_layout Directive_layouts[2] = {
    {5, 178, 7, 180, 5, 190, 187, 174, 40},
    {5, 278, 7, 280, 5, 290, 287, 379, 125},
};

static const directive_layout &training_layout()
{
    return Directive_layouts[gr_screen.res == GR_1024 ? 1 : 0];
}

// ---------------------------------------------------------------- voice

static void training_voice_stop()
{
    if (Training_voice >= 0 && Training_voice_handle >= 0) {
        if (Training_voice_is_stream) {
            audio_stream_close(Training_voice_handle, 0);
        } else {
            snd_stop(Training_voice_handle);
        }
    }
    // Reset even when nothing was playing, so that a stale handle is not queried or stopped later.
    Training_voice_handle = -1;
    Training_voice = -1;
}

static int training_voice_playing()
{
    if (Training_voice_handle < 0) {
        return 0;
    }
    if (Training_voice_is_stream) {
        return audio_stream_is_playing(Training_voice_handle);
    }
    return snd_is_playing(Training_voice_handle);
}

// Loads a voice file as a sound; the sound slot, or -1.
static int training_voice_load(const char *filename)
{
    game_sound_entry entry;
    memset(&entry, 0, sizeof(entry));
    SAFE_STRCPY(entry.filename, filename);
    entry.default_volume = 1.0f;
    entry.id = -1;
    entry.id_sig = -1;
    return snd_load(&entry);
}

// Size of the voice file in bytes, -1 when it cannot be opened.
static int training_voice_file_size(const char *filename)
{
    cfile *file = cf_open(filename, "rb");
    if (!file) {
        return -1;
    }
    const int size = cf_length(file);
    cf_close(file);
    return size;
}

// Plays a message wave and returns its index; -1 comes back for an index out of range or a file
// that cannot be opened or loaded. A negative wave just stops the current voice.
// training_message_start takes a result of 0 or more to mean that the voice decides when the text
// ends.
int training_message_play_voice(int wave)
{
    if (wave < 0) {
        training_voice_stop();
        return -1;
    }
    if (wave >= Num_message_waves || wave >= MAX_MISSION_MESSAGES) {
        return -1;
    }
    message_extra *entry = &Message_waves[wave];
    // Below 0 the wave has not been loaded as a sound. A short file is loaded once and its slot
    // kept in the entry; a long one leaves the number negative, so its size is looked up again on
    // each play.
    if (entry->num < 0) {
        const int size = training_voice_file_size(entry->name);
        if (size < 0) {
            return -1;
        }
        if (size > TRAINING_VOICE_STREAM_BYTES) {
            // A long voice is streamed; the same voice already streaming
            // starts again rather than opening a second stream.
            const bool same_stream = Training_voice == wave && Training_voice_is_stream && Training_voice_handle >= 0;
            if (!same_stream) {
                training_voice_stop();
                if (strncasecmp(entry->name, "none", 4)) {
                    Training_voice_handle = audio_stream_open(entry->name, ASF_VOICE);
                }
            }
            if (Training_voice_handle >= 0) {
                audio_stream_play(Training_voice_handle, Master_voice_volume, 0);
            }
            Training_voice_is_stream = 1;
            Training_voice = wave;
            return wave;
        }
        entry->num = training_voice_load(entry->name);
        if (entry->num < 0) {
            return -1;
        }
    }
    // The old voice has to be stopped before its handle is overwritten, as nothing could reach it
    // afterwards.
    training_voice_stop();
    Training_voice_handle = snd_play_raw(entry->num, 0.0f, 1.0f, 0);
    Training_voice_is_stream = 0;
    Training_voice = wave;
    return wave;
}

// ---------------------------------------------------------------- expansion

// Output of the expansion into a fixed buffer: characters past its end are
// dropped.
struct expand_out {
    char *buf;
    int size;
    int len;
};

static void expand_put(expand_out *out, const char *text, size_t count)
{
    for (size_t i = 0; i < count && text[i]; i++) {
        // One place stays free for the terminator, which training_message_expand writes itself: a
        // buffer of 8 takes at most 7 characters.
        if (out->len >= out->size - 1) {
            return;
        }
        out->buf[out->len++] = text[i];
    }
}

// The control action with that English name, or -1.
static int training_action_by_text(const char *name)
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (Control_config[i].text && !strcasecmp(Control_config[i].text, name)) {
            return i;
        }
    }
    return -1;
}

// An unbound control in a training mission: offers to bind it or abort.
static void training_unbound_control(const char *action_name)
{
    const int action = training_action_by_text(action_name);
    // The name as written in the message is shown when no action matches it.
    const char *shown = action >= 0 ? control_action_text(action) : action_name;
    const int choice = popup(POPUP_TITLE_LARGE | POPUP_TITLE_RED, 2, "&Bind Control", "&Abort mission",
                             "Warning\nYou have no control bound to the action \"%s\".  You must do so "
                             "before you can continue with your training.",
                             shown);
    // The choice counts the buttons from 0 in the order given to popup. Any other result posts no
    // event.
    if (choice == 1) {
        gameseq_post_event(GS_EVENT_END_GAME);
    } else if (choice == 0) {
        gameseq_post_event(GS_EVENT_CONTROL_CONFIG);
    }
}

// Goes through the text once, copying plain characters and replacing two kinds of token: a control
// name between dollar signs becomes its binding, and #wp# becomes a waypoint number. Null text
// gives an empty string, and the output is terminated on each way out after the size check.
void training_message_expand(char *out, int out_size, const char *text)
{
    if (!out || out_size <= 0) {
        return;
    }
    expand_out o = {out, out_size, 0};
    const char *p = text ? text : "";
    while (*p) {
        if (*p != '$' && *p != '#') {
            expand_put(&o, p, 1);
            p++;
            continue;
        }
        const char mark = *p;
        // A token closes at the next occurrence of the mark that opened it, so a # within a pair
        // of dollar signs does not end the token.
        const char *close = strchr(p + 1, mark);
        if (!close) {
            // An unclosed token: the rest goes out as it is.
            expand_put(&o, p, strlen(p));
            break;
        }
        const size_t name_len = (size_t)(close - (p + 1));
        // Longer names stay in the text as written, because the local buffer holds
        // TRAINING_MAX_TOKEN_LENGTH characters and a terminator.
        if (mark == '$' && name_len <= TRAINING_MAX_TOKEN_LENGTH) {
            char name[TRAINING_MAX_TOKEN_LENGTH + 1];
            memcpy(name, p + 1, name_len);
            name[name_len] = '\0';
            const char *binding = control_binding_text(name);
            if (binding) {
                // In a training mission an unbound control ends the expansion: the output stops
                // before the token and the player is asked to bind the control. In other missions
                // the word "none" goes into the text like any binding.
                if (!strcasecmp(binding, "none") && mission_is_training()) {
                    out[o.len] = '\0';
                    training_unbound_control(name);
                    return;
                }
                expand_put(&o, binding, strlen(binding));
                p = close + 1;
                continue;
            }
        } else if (mark == '#' && name_len == 2 && !strncmp(p + 1, "wp", 2)) {
            char number[16];
            // Waypoints count from 0 internally and from 1 in the text, so a goal_waypoint of 2 is
            // shown as 3.
            snprintf(number, sizeof(number), "%d", Training_context.goal_waypoint + 1);
            expand_put(&o, number, strlen(number));
            p = close + 1;
            continue;
        }
        // Not ours: the token stays as written.
        expand_put(&o, p, name_len + 2);
        p = close + 1;
    }
    out[o.len] = '\0';
}

// ---------------------------------------------------------------- queue

static void training_queue_entry_clear(training_message_queue_entry *e)
{
    if (e->special_text) {
        mem_free(e->special_text);
    }
    // Nulling the pointer after the free makes a second clear of the same entry harmless.
    e->special_text = nullptr;
    e->message = -1;
    e->start = 0;
    e->length = -1;
}

// Frees the entry's text first, then moves the later entries down with their pointers, so
// ownership of each text passes to the new slot.
static void training_queue_remove(int index)
{
    training_queue_entry_clear(&Training_message_queue[index]);
    for (int i = index; i < Training_message_queue_count - 1; i++) {
        Training_message_queue[i] = Training_message_queue[i + 1];
    }
    Training_message_queue_count--;
    // The shift leaves the last slot with a copy of a pointer that the slot before it now owns:
    // removing A from A, B, C gives B, C, C. Without this line the clear below would free C's text
    // while it is still queued.
    Training_message_queue[Training_message_queue_count].special_text = nullptr;
    training_queue_entry_clear(&Training_message_queue[Training_message_queue_count]);
}

// Queues a message to be shown from the timestamp start. The name "none" queues message -1, which
// takes the current text off the screen when its turn comes. An unknown name or a full queue adds
// nothing.
void training_message_queue_add(const char *name, int start, int length)
{
    if (!name || Training_message_queue_count >= MAX_TRAINING_MESSAGE_QUEUE) {
        return;
    }
    int message = -1;
    if (strcasecmp(name, "none")) {
        for (int i = 0; i < Num_messages && i < MAX_MISSION_MESSAGES; i++) {
            if (!strcasecmp(Messages[i].name, name)) {
                message = i;
                break;
            }
        }
        if (message < 0) {
            return;
        }
    }
    training_message_queue_entry *e = &Training_message_queue[Training_message_queue_count++];
    e->message = message;
    e->start = start;
    e->length = length;
    e->special_text = nullptr;
    if (message >= 0) {
        char text[TRAINING_MESSAGE_LENGTH];
        SAFE_STRCPY(text, Messages[message].message);
        // The entry gets a copy of its own when variables were replaced, with the values they have
        // now, not at display time. Otherwise special_text stays null and training_message_start
        // reads the message table.
        if (sexp_replace_variables_in_text(text, (int)sizeof(text))) {
            e->special_text = mem_strdup(text);
        }
    }
}

// ---------------------------------------------------------------- messages

// Copies text into Training_buf without its "<b>" and "</b>" tags, noting
// where each switched the colour (the first TRAINING_MAX_MARKUP of them).
static void training_strip_markup(const char *text)
{
    int count = 0;
    int len = 0;
    const char *p = text;
    // Positions are noted in the text without tags. For "Press ", an opening tag, "A" and a
    // closing tag, the buffer holds "Press A", with state 1 at offset 6 and state 0 at offset 7.
    while (*p && len < TRAINING_MESSAGE_LENGTH - 1) {
        int state = -1;
        int tag_len = 0;
        if (!strncasecmp(p, "<b>", 3)) {
            state = 1;
            tag_len = 3;
        } else if (!strncasecmp(p, "</b>", 4)) {
            state = 0;
            tag_len = 4;
        }
        if (state >= 0) {
            // Tags beyond the size of the table are still taken out of the text but no longer
            // change the colour.
            if (count < TRAINING_MAX_MARKUP) {
                Training_markup[count].position = &Training_buf[len];
                Training_markup[count].state = state;
                count++;
            }
            p += tag_len;
            continue;
        }
        Training_buf[len++] = *p++;
    }
    Training_buf[len] = '\0';
    // Ends the table for its readers; the loop after it removes what an earlier text with more
    // tags left behind.
    if (count < TRAINING_MAX_MARKUP) {
        Training_markup[count].position = nullptr;
        Training_markup[count].state = 0;
    }
    for (int i = count + 1; i < TRAINING_MAX_MARKUP; i++) {
        Training_markup[i].position = nullptr;
        Training_markup[i].state = 0;
    }
}

// Replaces the message on screen with its colours, voice and end time. A special_text is used in
// place of the table's text and is only read here, so the caller may free it afterwards.
void training_message_start(int message, int length, const char *special_text)
{
    // A queued "none" arrives here as -1. With no lines the box is not drawn.
    if (message < 0 || message >= Num_messages || message >= MAX_MISSION_MESSAGES || !Messages[message].message[0]) {
        Training_message_lines = 0;
        return;
    }
    const mission_message &m = Messages[message];
    training_message_expand(Training_buf, (int)sizeof(Training_buf), special_text ? special_text : m.message);
    scrollback_add(Training_buf, 1);

    char work[TRAINING_MESSAGE_LENGTH];
    // Stripping writes into Training_buf and therefore needs its source in another buffer. This
    // second pass also expands tokens that the first one brought into the text.
    training_message_expand(work, (int)sizeof(work), Training_buf);
    training_strip_markup(work);

    Training_message_lines = split_text_into_lines(Training_buf, TRAINING_MESSAGE_WIDTH, Training_line_lengths,
                                                   Training_line_starts, TRAINING_MESSAGE_MAX_LINES);
    if (Training_message_lines < 0) {
        Training_message_lines = 0;
    }

    // With a voice the end stays at 0 until mission_training_render sees the voice stop. Without
    // one, length is in seconds; if that is not positive either, the time follows from the stored
    // text, so that 20 characters give 1000 + 150 * 20 = 4000 milliseconds.
    if (training_message_play_voice(m.wave_info) >= 0) {
        Training_message_end = 0;
    } else if (length > 0) {
        Training_message_end = timestamp(length * 1000);
    } else {
        Training_message_end = timestamp(1000 + 150 * (int)strlen(m.message));
    }
}

// Stops the voice and drops the shown message, the queued ones with their texts, and the directive
// list. The list fills up again at the next mission_training_frame.
void training_messages_kill()
{
    training_voice_stop();
    for (int i = 0; i < MAX_TRAINING_MESSAGE_QUEUE; i++) {
        training_queue_entry_clear(&Training_message_queue[i]);
    }
    Training_message_queue_count = 0;
    Training_voice = -1;
    Training_obj_num_lines = 0;
    Training_message_lines = 0;
    Training_buf[0] = '\0';
}

// Until mission_training_init clears the flag, messages are neither started nor drawn, and
// mission_training_frame lists only the events named for the failure.
void training_fail()
{
    Training_failed = 1;
}

// ---------------------------------------------------------------- level

void mission_training_init()
{
    Training_obj_num_lines = 0;
    Training_failed = 0;
    for (int &line : Training_obj_lines) {
        line = -1;
    }
    // Texts a killed level left in the queue are released, not just forgotten.
    for (int i = 0; i < MAX_TRAINING_MESSAGE_QUEUE; i++) {
        training_queue_entry_clear(&Training_message_queue[i]);
    }
    Training_message_queue_count = 0;
    Training_message_lines = 0;
    Training_message_end = 0;
    Training_message_visible = 0;
    Training_buf[0] = '\0';

    // Once per run (per bitmap generation).
    if (Directive_anims_loaded != bm_generation()) {
        for (int i = 0; i < DIRECTIVE_NUM_ANIMS; i++) {
            int fps = 0;
            Directive_anims[i].first_frame =
                bm_load_animation(Directive_anim_names[i], &Directive_anims[i].num_frames, &fps, 1, CF_TYPE_ANY);
            // A piece that fails to load is left out of the gauge and not tried again within the
            // same bitmap generation.
            if (Directive_anims[i].first_frame < 0) {
                Directive_anims[i] = {-1, 0};
                Warning("Cannot load hud ani: %s\n", Directive_anim_names[i]);
            }
        }
        Directive_anims_loaded = bm_generation();
    }

    // A context set in the previous mission must not watch this one.
    Training_context = {0, -1, 0.0f, 0, -1, 0, 0, 0, 0};

    if (mission_is_training() && Player) {
        Player->flags &= ~TRAINING_CLEARED_PLAYER_FLAGS;
    }
}

void mission_training_page_in()
{
    for (const directive_anim &a : Directive_anims) {
        if (a.first_frame >= 0) {
            bm_page_in_alpha_bitmap(a.first_frame, a.num_frames);
        }
    }
}

// ---------------------------------------------------------------- directive list

static int training_line_index(int word)
{
    for (int i = 0; i < Training_obj_num_lines; i++) {
        if (Training_obj_lines[i] == word) {
            return i;
        }
    }
    return -1;
}

// Appends a line word unless listed; a full list drops its first line.
static void training_line_add(int word)
{
    // The directive and the key hint of one event differ in the key bit, so both can be listed.
    if (training_line_index(word) >= 0) {
        return;
    }
    if (Training_obj_num_lines >= MAX_TRAINING_OBJ_LINES) {
        memmove(&Training_obj_lines[0], &Training_obj_lines[1], sizeof(int) * (MAX_TRAINING_OBJ_LINES - 1));
        Training_obj_lines[MAX_TRAINING_OBJ_LINES - 1] = word;
        return;
    }
    Training_obj_lines[Training_obj_num_lines++] = word;
}

static void training_line_remove(int word)
{
    const int index = training_line_index(word);
    if (index < 0) {
        return;
    }
    for (int i = index; i < Training_obj_num_lines - 1; i++) {
        Training_obj_lines[i] = Training_obj_lines[i + 1];
    }
    Training_obj_num_lines--;
}

// Takes the flag bits off, leaving the index used with Mission_events.
static int line_event(int word)
{
    return word & TRAINING_LINE_EVENT_MASK;
}

// Whole seconds of mission time since the event was satisfied or failed.
static int seconds_since_settled(const mission_event &event)
{
    return f2i(mission_time - event.satisfied_time);
}

// KEEP or OLD for a line by its event's state (0 for neither);
// failed_always_keep for the lines in view.
static int training_line_class(int word, int failed_always_keep)
{
    const int event = line_event(word);
    switch (mission_event_status(event)) {
    case EVENT_STATUS_CURRENT: return TRAINING_LINE_KEEP;
    case EVENT_STATUS_SATISFIED:
        return seconds_since_settled(Mission_events[event]) < DIRECTIVE_SATISFIED_KEEP_SECONDS ? TRAINING_LINE_KEEP
                                                                                                : TRAINING_LINE_OLD;
    case EVENT_STATUS_FAILED:
        // Failed lines that are already in view are kept whatever their age; the time limit below
        // applies to hidden ones.
        if (failed_always_keep) {
            return TRAINING_LINE_KEEP;
        }
        return seconds_since_settled(Mission_events[event]) < DIRECTIVE_FAILED_KEEP_SECONDS ? TRAINING_LINE_KEEP
                                                                                             : TRAINING_LINE_OLD;
    default: return 0;
    }
}

// Orders the list by when each event became current and then moves lines
// still worth seeing into the shown window in place of old ones.
static void training_sort_lines()
{
    int *lines = Training_obj_lines;
    const int count = Training_obj_num_lines;

    // Stable insertion sort, oldest current first.
    for (int i = 1; i < count; i++) {
        const int word = lines[i];
        const int since = Mission_events[line_event(word)].current_since;
        int j = i - 1;
        // The strict comparison leaves lines with equal times in their order, so a key hint stays
        // right behind the directive it was added after.
        while (j >= 0 && Mission_events[line_event(lines[j])].current_since > since) {
            lines[j + 1] = lines[j];
            j--;
        }
        lines[j + 1] = word;
    }
    // The whole list fits into the window, and no KEEP or OLD bits have been set yet that would
    // need clearing.
    if (count <= TRAINING_LINES_SHOWN) {
        return;
    }

    // The window is the last TRAINING_LINES_SHOWN words, and indices below hidden are out of view.
    // The window's lines are classed only if a hidden line turns out to be worth bringing in.
    const int hidden = count - TRAINING_LINES_SHOWN;
    int keep_count = 0;
    for (int i = 0; i < hidden; i++) {
        lines[i] |= training_line_class(lines[i], 0);
        if (lines[i] & TRAINING_LINE_KEEP) {
            keep_count++;
        }
    }
    if (keep_count > 0) {
        for (int i = hidden; i < count; i++) {
            lines[i] |= training_line_class(lines[i], 1);
        }
        // Each pass takes the KEEP line nearest to the window and puts it at the window's top. The
        // newest hidden line goes in first and older ones land above it, which keeps the lines
        // brought in ordered by time.
        for (int j = 0; j < keep_count && hidden + j < count; j++) {
            int source = hidden - 1;
            if (!(lines[source] & TRAINING_LINE_KEEP)) {
                for (int k = hidden - 2; k >= 0; k--) {
                    if (lines[k] & TRAINING_LINE_KEEP) {
                        source = k;
                        break;
                    }
                }
            }
            if (!(lines[source] & TRAINING_LINE_KEEP)) {
                break;
            }
            const int word = lines[source];
            // The j lines brought in by earlier passes fill the slots from hidden on, so hidden +
            // j is the first slot below them.
            if (!(lines[hidden + j] & TRAINING_LINE_OLD)) {
                // Room at the top of the window: the bottom line drops out.
                for (int k = count - 2; k >= count - 1 - TRAINING_LINES_SHOWN; k--) {
                    lines[k + 1] = lines[k];
                }
            } else {
                // The old line gives up its place; the lines above it move
                // down so that the window keeps its order. Putting the
                // source straight at the window's top instead would write
                // over the line there, and lose it, whenever the old line
                // is not the top one.
                for (int k = hidden + j - 1; k >= hidden; k--) {
                    // With j = 1, the line brought in by the first pass moves onto the old line's
                    // slot, and the second one takes the top.
                    lines[k + 1] = lines[k];
                }
            }
            lines[hidden] = word;
            // Without this change to the hidden copy the next pass would find the same line again
            // and show it twice.
            lines[source] = (lines[source] & ~TRAINING_LINE_KEEP) | TRAINING_LINE_OLD;
        }
    }
    // The two bits serve the ordering alone and are taken out again, leaving the event index and
    // the key bit.
    for (int i = 0; i < count; i++) {
        lines[i] &= ~(TRAINING_LINE_KEEP | TRAINING_LINE_OLD);
    }
}

// Builds the list anew on each call, so a line disappears by not being added again once its event
// no longer qualifies. The result is in its final order for mission_training_render.
void mission_training_frame()
{
    Training_obj_num_lines = 0;
    const int now = timestamp_now();
    const char *failed_name = XSTR("Training failed", 423);
    for (int i = 0; i < Num_mission_events && i < MAX_MISSION_EVENTS; i++) {
        const int status = mission_event_status(i);
        const mission_event &event = Mission_events[i];
        if (status == EVENT_STATUS_INACTIVE || !event.objective_text || !event.objective_text[0]) {
            continue;
        }
        // Holds a directive back until more than TRAINING_DIRECTIVE_DELAY_MS have passed since its
        // event became current. The sum is formed in 64 bits so that a large timestamp cannot
        // overflow it.
        if (!((long long)event.current_since + TRAINING_DIRECTIVE_DELAY_MS < (long long)now)) {
            continue;
        }
        // After a failure only events whose name starts with the failure text pass, in upper or
        // lower case; 15 is the length of "Training failed".
        if (Training_failed && strncasecmp(event.name, failed_name, 15)) {
            continue;
        }
        training_line_add(i);
        if (event.objective_key_text && event.objective_key_text[0]) {
            // The key hint is added straight after its directive, and only while the event is
            // still current.
            if (status == EVENT_STATUS_CURRENT) {
                training_line_add(i | TRAINING_LINE_KEY);
            } else {
                training_line_remove(i | TRAINING_LINE_KEY);
            }
        }
    }
    training_sort_lines();
}

// ---------------------------------------------------------------- drawing

static void directive_anim_draw(int anim, int x, int y)
{
    const int handle = Directive_anims[anim].first_frame;
    // While emp_gauge_visible returns 0 the piece is left out for this call, just like one that
    // has no bitmap.
    if (handle < 0 || !emp_gauge_visible()) {
        return;
    }
    x += (int)Hud_offset_x;
    y += (int)Hud_offset_y;
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

static void directive_text(int x, int y, const char *text)
{
    emp_hud_string(x + (int)Hud_offset_x, y + (int)Hud_offset_y, -1, text);
}

// The colour of a directive line by its event's state.
static color *directive_color(int event_index, int status)
{
    switch (status) {
    case EVENT_STATUS_SATISFIED: {
        const mission_event &event = Mission_events[event_index];
        // Mission time is 16.16 fixed point, so multiplying by 1000 and shifting by 16 gives
        // milliseconds: 65536 becomes 1000. In 32 bits the product would overflow after about half
        // a minute.
        const long long since_ms = ((long long)(mission_time - event.satisfied_time) * 1000) >> 16;
        // At 250 ms the line is white, since 250 lies in the second half of the 400 ms period; at
        // 450 ms the remainder is 50 and it is blue again. From 2000 ms on it stays blue.
        if (since_ms >= 0 && since_ms < DIRECTIVE_BLINK_MS && since_ms % DIRECTIVE_BLINK_PERIOD_MS >=
                                                                  DIRECTIVE_BLINK_PERIOD_MS / 2) {
            return &alpha_color_white;
        }
        return &alpha_color_bright_blue;
    }
    case EVENT_STATUS_FAILED: return &alpha_color_bright_red;
    case EVENT_STATUS_CURRENT: return &alpha_color_white;
    default: return &alpha_color_silver;
    }
}

// 1 when the line's event belongs to another team of a team game.
static int directive_other_team(const mission_event &event)
{
    // An event with team -1 is shown to all teams.
    if (!game_is_multiplayer() || !(netgame.type_flags & NG_TYPE_TEAM) || event.team == -1) {
        return 0;
    }
    return local_net_player && event.team != local_net_player->team;
}

// Draws the end of the list, the window that training_sort_lines has arranged. Background and text
// advance separately: row_y by the fixed row height, text_height by the height of the font.
static void training_directives_draw()
{
    const directive_layout &layout = training_layout();
    const int shown = Training_obj_num_lines < TRAINING_LINES_SHOWN ? Training_obj_num_lines : TRAINING_LINES_SHOWN;
    const int first = Training_obj_num_lines - shown;
    const int font_h = gr_get_font_height();

    hud_gauge_set_color(HUD_DIRECTIVES_VIEW, -4);
    directive_anim_draw(DIRECTIVE_ANIM_TOP, layout.top_x, layout.top_y);
    directive_text(layout.title_x, layout.title_y, XSTR("directives", 422));

    int row_y = layout.row_y;
    int text_height = 0;
    for (int i = first; i < Training_obj_num_lines; i++) {
        const int word = Training_obj_lines[i];
        const int event_index = line_event(word);
        if (event_index < 0 || event_index >= Num_mission_events) {
            continue;
        }
        const mission_event &event = Mission_events[event_index];
        char text[TRAINING_MESSAGE_LENGTH];
        color *clr;
        if (word & TRAINING_LINE_KEY) {
            training_message_expand(text, (int)sizeof(text), event.objective_key_text);
            clr = &alpha_color_bright_green;
        } else {
            if (directive_other_team(event)) {
                continue;
            }
            SAFE_STRCPY(text, event.objective_text ? event.objective_text : "");
            // A count of 3 adds " [3]" to the text. snprintf gets only the space left in the
            // buffer, so a long text cuts the suffix short.
            if (event.count) {
                const size_t len = strlen(text);
                snprintf(text + len, sizeof(text) - len, " [%d]", event.count);
            }
            clr = directive_color(event_index, mission_event_status(event_index));
        }

        // The text wraps at most once. A result equal to text counts as no second line; otherwise
        // the rest gets a row of its own and is indented 12 pixels further than the first part.
        char *rest = split_text_once_at_width(text, DIRECTIVE_TEXT_WIDTH);
        if (rest == text) {
            rest = nullptr;
        }
        // Set again for each line, because the text of the line before changed the colour.
        hud_gauge_set_color(HUD_DIRECTIVES_VIEW, -4);
        directive_anim_draw(DIRECTIVE_ANIM_ROW, layout.row_x, row_y);
        row_y += DIRECTIVE_ROW_HEIGHT;
        if (rest) {
            directive_anim_draw(DIRECTIVE_ANIM_ROW, layout.row_x, row_y);
            row_y += DIRECTIVE_ROW_HEIGHT;
        }

        gr_set_color_record(clr);
        directive_text(layout.row_x + 3, layout.text_base_y + text_height + 1 + font_h / 2, text);
        text_height += font_h;
        if (rest) {
            directive_text(layout.row_x + 15, layout.text_base_y + text_height + 1 + font_h / 2, rest);
            text_height += font_h;
        }
    }

    // Lines advance by the font's height, rows by 9 pixels: more rows until
    // the box reaches below the last line, so that it holds every line and
    // key hint whatever the font.
    const int text_end = layout.text_base_y + text_height + 1 + font_h / 2;
    hud_gauge_set_color(HUD_DIRECTIVES_VIEW, -4);
    // In the small layout with three lines and a font height of 12, the rows end at 190 + 27 = 217
    // and the text at 187 + 36 + 1 + 6 = 230, so two more rows are drawn and the bottom piece goes
    // to 235.
    while (row_y < text_end) {
        directive_anim_draw(DIRECTIVE_ANIM_ROW, layout.row_x, row_y);
        row_y += DIRECTIVE_ROW_HEIGHT;
    }
    directive_anim_draw(DIRECTIVE_ANIM_BOTTOM, layout.row_x, row_y);
}

// The markup state in force at a position of Training_buf: the last tag at
// or before it, light blue (0) before the first.
static int markup_state_at(const char *position)
{
    int state = 0;
    for (const training_markup &m : Training_markup) {
        // The tags are in text order, so the search can stop at the first one past the position.
        if (!m.position || m.position > position) {
            break;
        }
        state = m.state;
    }
    return state;
}

static void training_set_markup_color(int state)
{
    gr_set_color_record(state ? &alpha_color_silver : &alpha_color_bright_blue);
}

static void training_message_box_draw()
{
    // An end of 0 counts as no limit, which keeps the box up while a voice plays.
    if (Training_message_end && timestamp_passed(Training_message_end)) {
        return;
    }
    if (!Training_buf[0] || Training_message_lines <= 0) {
        return;
    }
    const directive_layout &layout = training_layout();
    const int font_h = gr_get_font_height();
    const int lines = Training_message_lines < TRAINING_MESSAGE_MAX_LINES ? Training_message_lines
                                                                         : TRAINING_MESSAGE_MAX_LINES;
    const int x = layout.box_x + (int)Hud_offset_x;
    const int y = layout.box_y + (int)Hud_offset_y;

    gr_set_color_record(&Hud_background_tint);
    // One line higher than the text, which starts about half a line below the top edge.
    gr_draw_rect(x, y, TRAINING_BOX_WIDTH, (lines + 1) * font_h, true);

    for (int i = 0; i < lines; i++) {
        const char *start = Training_line_starts[i];
        if (!start) {
            continue;
        }
        const char *end = start + Training_line_lengths[i];
        // Blanks left at a break are skipped so that lines align on the left. In a line of blanks
        // start reaches end and nothing is drawn.
        while (start < end && (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')) {
            start++;
        }
        const int line_y = y + i * font_h + 1 + font_h / 2;
        int line_x = x + 8;
        int state = markup_state_at(start);
        training_set_markup_color(state);
        // Draw the line in pieces, switching colour at every tag inside it.
        const char *piece = start;
        // For "Press A now" with tags at offsets 6 and 7, the pieces are "Press ", "A" and " now",
        // each drawn where the width of the ones before it ends.
        while (piece < end) {
            const char *piece_end = end;
            for (const training_markup &m : Training_markup) {
                if (!m.position) {
                    break;
                }
                // A tag at the piece's own start must not match, or the piece would be empty and
                // the loop would not advance. Since the tags are sorted, the first match is the
                // nearest.
                if (m.position > piece && m.position < piece_end) {
                    piece_end = m.position;
                    break;
                }
            }
            char text[TRAINING_MESSAGE_LENGTH];
            const size_t len = (size_t)(piece_end - piece);
            memcpy(text, piece, len);
            text[len] = '\0';
            gr_screen.gf_string(line_x, line_y, text, true);
            line_x += split_text_width(text);
            piece = piece_end;
            training_set_markup_color(markup_state_at(piece));
        }
    }
    // Cleared at the start of each render, so it tells whether the latest one drew the box.
    Training_message_visible = 1;
}

// 1 while a ship named "instructor" is dying or leaving: its messages wait.
static int training_instructor_gone()
{
    const int shipnum = ship_find_by_name("instructor", 0);
    // With no ship of that name nothing is held back.
    if (shipnum < 0) {
        return 0;
    }
    return (Ships[shipnum].flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) != 0;
}

// Starts due messages before drawing, so that a new text appears in the same frame. After a
// failure the directives are still drawn, but messages are not.
void mission_training_render()
{
    Training_message_visible = 0;

    if (!Training_failed && !training_instructor_gone()) {
        int i = 0;
        while (i < Training_message_queue_count) {
            training_message_queue_entry &e = Training_message_queue[i];
            // An entry with a start of 0 is not due and stays in the queue.
            if (e.start && timestamp_passed(e.start)) {
                // The text is copied into Training_buf here, so the entry can be freed right
                // after. If several are due at once, each replaces the one before and the last one
                // stays on screen.
                training_message_start(e.message, e.length, e.special_text);
                // The next entry has moved to index i, so i is not raised; otherwise that entry
                // would be passed over in this frame.
                training_queue_remove(i);
            } else {
                i++;
            }
        }
    }

    // A training mission shows the list even when the directives gauge is not active.
    if (Training_obj_num_lines > 0 && (hud_gauge_is_active(HUD_DIRECTIVES_VIEW) || mission_is_training())) {
        training_directives_draw();
    }

    if (Training_failed) {
        return;
    }
    training_message_box_draw();
    // Once the voice has fallen silent the end is set, which makes this condition false in later
    // frames; the remaining time is therefore started once and not pushed back.
    if (Training_voice >= 0 && !Training_message_end && Training_message_lines > 0 && !training_voice_playing()) {
        Training_message_end = timestamp(TRAINING_VOICE_TAIL_MS);
    }
}
