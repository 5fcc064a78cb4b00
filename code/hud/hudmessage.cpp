// HUD messages: the pending ring, the message window, the scroll-back list
// and the timed text.

#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"

#include "globalincs/gamemode.h"
#include "globalincs/linklist.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Line width of the message text at the two base resolutions; every line is
// cut 7 pixels short of it, continuation lines also by the indent.
static const int HUD_MESSAGE_WIDTH_640 = 620;
static const int HUD_MESSAGE_WIDTH_1024 = 1004;
static const int HUD_MESSAGE_CUT_MARGIN = 7;

// Lines waiting for the window. The two indexes name the slot last written and last read; equal
// indexes mean empty, and slot 0 holds no line, so 0 can stand for nothing yet.
hud_message_line Hud_message_pending[HUD_MESSAGE_PENDING_SIZE];
int Hud_message_pending_write = 0;
int Hud_message_pending_read = 0;
hud_message_slot Hud_message_slots[HUD_MESSAGE_MAX_SLOTS];
int Hud_message_next_slot = 0;

int Hud_message_window_x = 5;
int Hud_message_window_y = 5;
int Hud_message_window_w = 0;
int Hud_message_window_h = 0;

// Set by hud_message_init; the row positions are computed from it, so init must run before the
// window is drawn.
static int Hud_message_font_height = 0;
static int Hud_message_window_lines = HUD_MESSAGE_WINDOW_LINES;
static int Hud_message_scroll_stamp = 1;
// 1 while a line is on its way up; no new line enters the window until it is 0.
static int Hud_message_scrolling = 0;

// Counts messages, not wrapped lines, and includes those the full ring then drops.
int Hud_message_line_requests = 0;
hud_message_line_request Hud_message_last_line = {0, ""};

char Hud_timed_text[HUD_MESSAGE_LINE_LENGTH];
// 0 means no end: hud_timed_text_draw then shows the text without a time limit.
int Hud_timed_text_end = 0;

scrollback_line Scrollback_used;
scrollback_line Scrollback_free;
// Storage for the nodes of both rings. Entry 0 is not put in the free ring, so the list holds
// SCROLLBACK_POOL_SIZE - 1 lines.
static scrollback_line Scrollback_lines[SCROLLBACK_POOL_SIZE];
static int Scrollback_inited = 0;

// ---------------------------------------------------------------- helpers

// Keeps the first 255 characters of text.
static void copy_line_text(char *dest, const char *text)
{
    size_t len = std::strlen(text);
    if (len > HUD_MESSAGE_LINE_LENGTH - 1) {
        len = HUD_MESSAGE_LINE_LENGTH - 1;
    }
    std::memcpy(dest, text, len);
    dest[len] = '\0';
}

// The width of the speaker's prefix: up to and including ": " (with_separator)
// or the name before it; 0 when the text has no ": ".
static int speaker_width(const char *text, bool with_separator)
{
    const char *sep = std::strstr(text, ": ");
    if (!sep) {
        return 0;
    }
    // For "Alpha 1: Go" the separator is at 7, so 9 characters are measured with it and 7 without.
    // The first ": " counts, wherever it stands in the text.
    const int len = (int)(sep - text) + (with_separator ? 2 : 0);
    return split_text_width(text, len);
}

// Cuts text (modified in place) into lines: the first no wider than
// first_width, the others no wider than rest_width, calling emit(line, is_last)
// for each. A cut that makes no progress leaves the rest as one line.
template <typename Emit>
static void wrap_text(char *text, int first_width, int rest_width, Emit emit)
{
    char *line = text;
    int width = first_width;
    for (;;) {
        char *next = split_text_once_at_width(line, width);
        if (!next || next == line) {
            emit(line, true);
            return;
        }
        emit(line, false);
        line = next;
        width = rest_width;
    }
}

// ---------------------------------------------------------------- scroll-back

static void scrollback_pool_reset()
{
    // Must come first: the loop below nulls the text pointers, and texts not freed by then would
    // leak.
    if (Scrollback_inited) {
        scrollback_free_texts();
    }
    ring_init(&Scrollback_used);
    ring_init(&Scrollback_free);
    for (int i = 0; i < SCROLLBACK_POOL_SIZE; i++) {
        Scrollback_lines[i].text = nullptr;
        Scrollback_lines[i].next = nullptr;
        Scrollback_lines[i].prev = nullptr;
    }
    for (int i = 1; i < SCROLLBACK_POOL_SIZE; i++) {
        ring_append(&Scrollback_free, &Scrollback_lines[i]);
    }
    Scrollback_inited = 1;
}

static void scrollback_add_line(const char *text, int source, int time, int spacing, int underline_width)
{
    if (!Scrollback_inited) {
        scrollback_pool_reset();
    }
    scrollback_line *node;
    if (!ring_is_empty(&Scrollback_free)) {
        node = ring_first(&Scrollback_free);
    } else {
        // Full: the oldest line makes room.
        node = ring_first(&Scrollback_used);
        std::free(node->text);
        node->text = nullptr;
    }
    ring_remove(node);
    node->time = time;
    node->source = source;
    node->x = 0;
    node->spacing = spacing;
    node->underline_width = underline_width;
    const size_t len = std::strlen(text);
    node->text = (char *)std::malloc(len + 1);
    // If the allocation fails the line stays in the list with a null text, so readers must allow
    // for null.
    if (node->text) {
        std::memcpy(node->text, text, len + 1);
    }
    ring_append(&Scrollback_used, node);
}

static void scrollback_add_text(const char *text, int source, int time)
{
    if (!text || !*text) {
        return;
    }
    // Wrapping cuts its buffer in place, and the caller still needs the whole text for the window,
    // so this works on a copy.
    char buf[HUD_MESSAGE_FORMAT_LENGTH];
    std::snprintf(buf, sizeof(buf), "%s", text);
    int underline = speaker_width(buf, false);
    bool first = true;
    wrap_text(buf, SCROLLBACK_LINE_WIDTH, SCROLLBACK_LINE_WIDTH, [&](const char *line, bool last) {
        // Only the first line carries the time and the underline for the speaker's name. The last
        // line gets spacing 3, the others 1, which sets messages apart.
        scrollback_add_line(line, source, first ? time : 0, last ? 3 : 1, first ? underline : 0);
        first = false;
    });
}

void scrollback_add(const char *text, int source)
{
    scrollback_add_text(text, source, timestamp_now());
}

int scrollback_line_count()
{
    if (!Scrollback_inited) {
        return 0;
    }
    int n = 0;
    for (const scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
        n++;
    }
    return n;
}

// The nodes stay in the ring and are still counted by scrollback_line_count. Nulling the pointers
// makes a second call harmless, as free does nothing with null.
void scrollback_free_texts()
{
    if (!Scrollback_inited) {
        return;
    }
    for (scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
        std::free(p->text);
        p->text = nullptr;
    }
}

// The fixed colours are made on the first call and shared by later ones. Callers must handle null,
// the answer for HUD_SOURCE_HIDDEN.
color *scrollback_source_color(int source)
{
    static color grey, light_blue, white;
    static bool made = false;
    if (!made) {
        gr_init_alphacolor(&grey, 105, 105, 105, 255, AC_TYPE_HALF);
        gr_init_alphacolor(&light_blue, 185, 185, 255, 255, AC_TYPE_HALF);
        gr_init_alphacolor(&white, 255, 255, 255, 255, AC_TYPE_HALF);
        made = true;
    }
    // Undoes hud_message_source_for_team; -1 stands for the viewer's team when the player has no
    // ship.
    if (source >= HUD_SOURCE_TEAM_BASE) {
        const int viewer_team = Player_ship ? Player_ship->team : -1;
        return iff_get_color_by_team(source - HUD_SOURCE_TEAM_BASE, viewer_team, 0);
    }
    switch (source) {
    case HUD_SOURCE_COMPUTER:
    case HUD_SOURCE_NETPLAYER:
        return &grey;
    case HUD_SOURCE_TRAINING:
        return &light_blue;
    case HUD_SOURCE_HIDDEN:
        return nullptr;
    default:
        return &white;
    }
}

// ---------------------------------------------------------------- messages

int hud_message_source_for_team(int team)
{
    return team + HUD_SOURCE_TEAM_BASE;
}

// 126 goes to 127, and 127 to 1: the wrap skips slot 0, which belongs to the empty state.
static int pending_next(int index)
{
    index++;
    if (index >= HUD_MESSAGE_PENDING_SIZE) {
        index = 1;
    }
    return index;
}

static void hud_message_queue_line(const char *text, int source, int time, int x)
{
    const int next = pending_next(Hud_message_pending_write);
    // The slot last read is free; with nothing read yet (index 0) that is
    // slot 127, the one before the first used slot. Without this, a write
    // index running round an unread ring would overwrite waiting lines.
    const int last_read = Hud_message_pending_read ? Hud_message_pending_read : HUD_MESSAGE_PENDING_SIZE - 1;
    // At most 126 lines can wait: slot 0 is unused and one more stays free, so that a full ring
    // differs from an empty one. Lines are dropped singly, so a long message can lose its end
    // while its start is shown.
    if (next == last_read) {
        // The ring is full: this line is dropped.
        return;
    }
    Hud_message_pending_write = next;
    hud_message_line *line = &Hud_message_pending[next];
    copy_line_text(line->text, text);
    line->source = source;
    line->time = time;
    line->x = x;
}

// Feeds one message to the last-line record, the scroll-back and the pending ring. The ring comes
// last because wrap_text cuts text in place and the other two need it whole.
static void hud_message_add_lines(char *text, int source)
{
    if (!*text) {
        return;
    }
    const int now = timestamp_now();
    Hud_message_line_requests++;
    Hud_message_last_line.source = source;
    copy_line_text(Hud_message_last_line.text, text);

    scrollback_add_text(text, source, now);

    const int indent = speaker_width(text, true);
    const int width = (gr_screen.res == GR_1024) ? HUD_MESSAGE_WIDTH_1024 : HUD_MESSAGE_WIDTH_640;
    bool first = true;
    // Example at 640 with an indent of 60: the first line may be 613 pixels wide, the others 620 -
    // 60 - 7 = 553, since they start 60 pixels further right.
    wrap_text(text, width - HUD_MESSAGE_CUT_MARGIN, width - indent - HUD_MESSAGE_CUT_MARGIN,
              [&](const char *line, bool) {
                  hud_message_queue_line(line, source, first ? now : 0, first ? 0 : indent);
                  first = false;
              });
}

static bool hud_messages_allowed()
{
    return !game_is_multiplayer() || (local_net_player && local_net_player->state == NETPLAYER_STATE_IN_MISSION);
}

static void hud_message_vadd(int source, const char *format, va_list args)
{
    if (!format || !hud_messages_allowed()) {
        return;
    }
    char text[HUD_MESSAGE_FORMAT_LENGTH];
    std::vsnprintf(text, sizeof(text), format, args);
    hud_message_add_lines(text, source);
}

void hud_message_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    hud_message_vadd(HUD_SOURCE_COMPUTER, format, args);
    va_end(args);
}

void hud_message_printf_from(int source, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    hud_message_vadd(source, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- timed text

void hud_set_timed_text(float seconds, const char *format, ...)
{
    if (!format) {
        return;
    }
    // Tests the state of the game, where hud_messages_allowed tests the local player's own.
    if (game_is_multiplayer() && netgame.state != NETGAME_STATE_IN_MISSION) {
        return;
    }
    char text[HUD_MESSAGE_FORMAT_LENGTH];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // An empty result leaves the previous text and its end time untouched.
    if (!text[0]) {
        return;
    }
    // 2.5 seconds become 2500 ms. Zero can't take the same path, as it would ask for a text that
    // ends at once.
    Hud_timed_text_end = (seconds != 0.0f) ? timestamp((int)(seconds * 1000.0f)) : timestamp(-1);
    copy_line_text(Hud_timed_text, text);
}

void hud_timed_text_clear()
{
    // Ends the display through the time alone; the text itself stays in the buffer.
    Hud_timed_text_end = timestamp(0);
}

void hud_timed_text_draw()
{
    if (Hud_timed_text_end != 0 && timestamp_passed(Hud_timed_text_end)) {
        return;
    }
    if (!Hud_timed_text[0]) {
        return;
    }
    // Puts the text 8 pixels below the message window: with y 5 and a font height of 10 that is 5
    // + 30 + 8 = 43.
    const int y = Hud_message_window_y + Hud_message_window_h + 8;
    gr_printf(gr_line_center_x(Hud_timed_text), y, "%s", Hud_timed_text);
}

// ---------------------------------------------------------------- window

void hud_message_init()
{
    // Selected before gr_get_font_height below, so that the rows fit the font the window is drawn
    // with.
    gr_set_font(0);
    Hud_message_window_w = gr_screen.clip_width_unscaled - 20;
    Hud_message_pending_write = 0;
    Hud_message_pending_read = 0;
    for (hud_message_line &line : Hud_message_pending) {
        line.text[0] = '\0';
        line.text[HUD_MESSAGE_LINE_LENGTH - 1] = '\0';
    }
    for (hud_message_slot &slot : Hud_message_slots) {
        // 1 and not 0, because slot_live takes 0 for a line that doesn't expire.
        slot.end_time = 1;
    }
    Hud_message_scroll_stamp = 1;
    Hud_message_font_height = gr_get_font_height();
    Hud_message_window_h = 3 * Hud_message_font_height;
    Hud_message_window_lines = HUD_MESSAGE_WINDOW_LINES;
    scrollback_pool_reset();
    Hud_message_next_slot = 0;
    Hud_message_scrolling = 0;
    hud_timed_text_clear();
}

static bool slot_live(const hud_message_slot &slot)
{
    return slot.end_time == 0 || !timestamp_passed(slot.end_time);
}

// Moves the next waiting line into the window.
static void hud_message_take_pending()
{
    // The index moves first because it names the last slot read; the caller has checked that a
    // line is waiting.
    Hud_message_pending_read = pending_next(Hud_message_pending_read);
    hud_message_slot *slot = &Hud_message_slots[Hud_message_next_slot];
    slot->line = Hud_message_pending[Hud_message_pending_read];
    // The lifetime starts when the line enters the window, so time spent waiting in the ring
    // doesn't shorten it.
    slot->end_time = timestamp(HUD_MESSAGE_LIFETIME_MS);

    const int h = Hud_message_font_height;
    // Lines still alive go up one row. Scrolling was 0 on entry, so afterwards it tells whether
    // there were others to move.
    for (int i = 1; i < Hud_message_window_lines; i++) {
        hud_message_slot *other = &Hud_message_slots[(Hud_message_next_slot + i) % Hud_message_window_lines];
        if (slot_live(*other)) {
            other->target_y -= h;
            Hud_message_scrolling = 1;
        }
    }
    // The new line belongs in the bottom of three rows. With h = 10 its place is 20; if others
    // move it starts at 30 and slides up along with them, otherwise it appears at 20 directly.
    slot->target_y = 2 * h;
    slot->y = Hud_message_scrolling ? 3 * h : 2 * h;

    Hud_message_next_slot = (Hud_message_next_slot + 1) % Hud_message_window_lines;
    // Ring drained: back to the empty state, and the next line goes to slot 1.
    if (Hud_message_pending_read == Hud_message_pending_write) {
        Hud_message_pending_read = 0;
        Hud_message_pending_write = 0;
    }
}

// Runs the window as well as drawing it: lines enter, scroll and expire here, so it must be called
// while the gauge is hidden too.
void hud_message_window_draw()
{
    hud_color_set_default();
    gr_set_font(0);
    hud_clip_with_offsets(Hud_message_window_x, Hud_message_window_y, Hud_message_window_w,
                          Hud_message_window_h + 2);

    // At most one line enters per call, and only after the last scroll has ended, so lines arrive
    // one after the other.
    if (Hud_message_pending_read != Hud_message_pending_write && !Hud_message_scrolling) {
        hud_message_take_pending();
    }

    const bool visible = hud_gauge_is_active(HUD_GAUGE_MESSAGES) && !(Player && (Player->flags & PLAYER_FLAG_MSG_MENU));
    // Read once for the whole loop, so the lines step together and keep their distance.
    const bool step_due = timestamp_passed(Hud_message_scroll_stamp);
    bool moved = false;
    // Worked out anew from the slots; a line that reaches its place in this call still counts as
    // scrolling until the next one.
    Hud_message_scrolling = 0;
    for (int i = 0; i < Hud_message_window_lines; i++) {
        hud_message_slot *slot = &Hud_message_slots[i];
        if (!slot_live(*slot)) {
            continue;
        }
        if (slot->y > slot->target_y) {
            Hud_message_scrolling = 1;
            if (step_due) {
                slot->y -= HUD_MESSAGE_SCROLL_STEP;
                if (slot->y < slot->target_y) {
                    slot->y = slot->target_y;
                }
                moved = true;
            }
        }
        if (visible) {
            hud_gauge_set_color(HUD_GAUGE_MESSAGES, slot->line.source == HUD_SOURCE_COMPUTER ? -4 : -3);
            gr_printf(slot->line.x + Hud_message_window_x - 2, slot->y, "%s", slot->line.text);
        }
    }
    // The delay is renewed only after a step, so following a rest the first step isn't held up.
    if (moved) {
        Hud_message_scroll_stamp = timestamp(HUD_MESSAGE_SCROLL_MS);
    }

    // Lifts the clipping to the window set above, which would otherwise cut off what is drawn
    // next.
    hud_clip_full_with_offsets();
}

