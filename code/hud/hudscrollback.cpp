// The mission log scroll-back screen.

#include "hud/hudscrollback.h"
#include "hud/hudscrollback_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/linklist.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudconfigtables.h"
#include "hud/hudmessage.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "missionui/missionscreencommon.h"
#include "sound/audiostr.h"
#include "weapon/beam.h"

int Scrollback_mode = SCROLLBACK_MODE_OBJECTIVES;
int Scrollback_offset = 0;
int Scrollback_total_height = 0;

namespace {

const int SND_SCROLL = 9;
const int SND_REFUSED = 10;

const int TEXT_X[2] = {108, 136};
const int TIME_X[2] = {46, 74};
const int LIST_TOP[2] = {60, 96};
const int LIST_HEIGHT[2] = {269, 297};
const int LOG_WIDTH = 558;
const int OBJECTIVES_HEIGHT[2] = {275, 440};
const int CLOCK_POS[2][2] = {{41, 372}, {66, 595}};
const int CLOCK_LABEL_POS[2][2] = {{103, 372}, {128, 595}};

const char *const BACKGROUNDS[2] = {"MissionLog", "2_MissionLog"};
const char *const MASKS[2] = {"MissionLog-m", "2_MissionLog-m"};

struct scrollback_label {
    const char *text;
    int id;
    int button;
    int colour_set;
};
const scrollback_label LABELS[4] = {
    {"Messages", 1072, 2, UI_XSTR_COLOR_GREEN},
    {"Events", 1070, 3, UI_XSTR_COLOR_GREEN},
    {"Objectives", 1071, 4, UI_XSTR_COLOR_GREEN},
    {"Continue", 1069, 5, UI_XSTR_COLOR_PINK},
};

int Scrollback_background = -1;
int Scrollback_objective_lines = 0;
int Scrollback_inited = 0;

int sb_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

bool line_shown(const scrollback_line *p)
{
    return p->source != HUD_SOURCE_HIDDEN;
}

// Sets the total height of the current tab.
void compute_total_height()
{
    const int h = gr_get_font_height();
    int total = 0;
    switch (Scrollback_mode) {
    case SCROLLBACK_MODE_MESSAGES: {
        int last_spacing = 0;
        for (const scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
            if (line_shown(p)) {
                total += h + p->spacing;
                last_spacing = p->spacing;
            }
        }
        total -= last_spacing;
        break;
    }
    case SCROLLBACK_MODE_EVENTS:
        total = h * Num_log_lines;
        break;
    default:
        total = h * Scrollback_objective_lines;
        break;
    }
    Scrollback_total_height = total;
}

void set_tab(int mode)
{
    Scrollback_mode = mode;
    compute_total_height();
    Scrollback_offset = mode == SCROLLBACK_MODE_OBJECTIVES ? 0 : scrollback_max_offset();
}

// Next (dir 1) or previous (dir -1) tab in the order objectives, messages,
// events.
void cycle_tab(int dir)
{
    static const int ORDER[3] = {SCROLLBACK_MODE_OBJECTIVES, SCROLLBACK_MODE_MESSAGES, SCROLLBACK_MODE_EVENTS};
    int at = 0;
    for (int i = 0; i < 3; i++) {
        if (ORDER[i] == Scrollback_mode) {
            at = i;
        }
    }
    set_tab(ORDER[(at + dir + 3) % 3]);
}

void draw_marker(int source, int y_center)
{
    const int tx = TEXT_X[sb_res()];
    if (source == 4) {
        gr_set_color(200, 0, 0);
    } else {
        gr_set_color(50, 190, 50);
    }
    gr_screen.gf_circle(tx - 6, y_center - 1, 5, true);
    gr_set_color(185, 185, 255);
    gr_screen.gf_line(tx - 10, y_center - 1, tx - 8, y_center - 1, true);
    gr_screen.gf_line(tx - 6, y_center - 5, tx - 6, y_center - 3, true);
    gr_screen.gf_line(tx - 4, y_center - 1, tx - 2, y_center - 1, true);
    gr_screen.gf_line(tx - 6, y_center + 1, tx - 6, y_center + 3, true);
}

void draw_messages()
{
    const int res = sb_res();
    const int h = gr_get_font_height();
    int skip = Scrollback_offset;
    int y = 0;
    for (const scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
        if (!line_shown(p)) {
            continue;
        }
        if (skip > 0) {
            skip--;
            continue;
        }
        if (y + h > LIST_HEIGHT[res]) {
            break;
        }
        const int sy = LIST_TOP[res] + y;
        color *clr = scrollback_source_color(p->source);
        if (clr) {
            gr_set_color_record(clr);
        }
        if (p->time) {
            gr_print_timestamp(TIME_X[res], sy, p->time);
        }
        const int tx = TEXT_X[res] + p->x;
        gr_printf(tx, sy, "%s", p->text ? p->text : "");
        if (p->underline_width) {
            gr_screen.gf_line(tx, sy + h - 1, tx + p->underline_width, sy + h - 1, true);
        }
        if (p->source == 4 || p->source == 5) {
            draw_marker(p->source, sy + h / 2);
        }
        y += h + p->spacing;
    }
}

void process_key(int k)
{
    switch (k) {
    case KEY_ESC:
    case KEY_ENTER:
    case KEY_CTRLED_BIT | KEY_ENTER:
        scrollback_screen_leave();
        break;
    case KEY_F2:
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case KEY_PAGEUP:
        scrollback_scroll_page(1);
        break;
    case KEY_PAGEDOWN:
        scrollback_scroll_page(0);
        break;
    case KEY_TAB:
    case KEY_RIGHT:
        cycle_tab(1);
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
    case KEY_LEFT:
        cycle_tab(-1);
        break;
    default:
        break;
    }
}

}  // namespace

int scrollback_max_offset()
{
    const int res = sb_res();
    const int h = gr_get_font_height();
    if (h < 1) {
        return 0;
    }
    if (Scrollback_mode != SCROLLBACK_MODE_MESSAGES) {
        const int max = (Scrollback_total_height - LIST_HEIGHT[res]) / h;
        return max > 0 ? max : 0;
    }
    int remaining = Scrollback_total_height - LIST_HEIGHT[res];
    int count = 0;
    for (const scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
        if (!line_shown(p)) {
            continue;
        }
        if (remaining < 1) {
            break;
        }
        count++;
        if (remaining - h < 1) {
            break;
        }
        remaining -= h + p->spacing;
    }
    return count;
}

void scrollback_screen_leave()
{
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}

void scrollback_scroll_line(int up)
{
    if (up ? Scrollback_offset > 0 : Scrollback_offset < scrollback_max_offset()) {
        Scrollback_offset += up ? -1 : 1;
        gamesnd_play_interface_sound(SND_SCROLL);
    } else {
        gamesnd_play_interface_sound(SND_REFUSED);
    }
}

void scrollback_scroll_page(int up)
{
    const int max = scrollback_max_offset();
    if (up ? Scrollback_offset <= 0 : Scrollback_offset >= max) {
        gamesnd_play_interface_sound(SND_REFUSED);
        return;
    }
    const int page = LIST_HEIGHT[sb_res()];
    const int h = gr_get_font_height();
    int offset = Scrollback_offset;
    if (Scrollback_mode != SCROLLBACK_MODE_MESSAGES) {
        if (h > 0) {
            offset = (h * Scrollback_offset + (up ? -page : page)) / h;
        }
    } else {
        // The top of the first shown line, then the last line starting
        // within a page of it.
        int top = 0, index = 0;
        for (const scrollback_line *p = ring_first(&Scrollback_used); p && index < Scrollback_offset;
             p = ring_next(&Scrollback_used, p)) {
            if (line_shown(p)) {
                top += h + p->spacing;
                index++;
            }
        }
        const int target = up ? top - page : top + page;
        int y = 0;
        index = 0;
        offset = 0;
        for (const scrollback_line *p = ring_first(&Scrollback_used); p; p = ring_next(&Scrollback_used, p)) {
            if (!line_shown(p)) {
                continue;
            }
            if (y > target) {
                break;
            }
            offset = index;
            y += h + p->spacing;
            index++;
        }
    }
    if (offset > max) {
        offset = max;
    }
    if (offset < 0) {
        offset = 0;
    }
    Scrollback_offset = offset;
    gamesnd_play_interface_sound(SND_SCROLL);
}

void scrollback_button_pressed(int button)
{
    switch (button) {
    case 0: scrollback_scroll_line(1); break;
    case 1: scrollback_scroll_line(0); break;
    case 2: set_tab(SCROLLBACK_MODE_MESSAGES); break;
    case 3: set_tab(SCROLLBACK_MODE_EVENTS); break;
    case 4: set_tab(SCROLLBACK_MODE_OBJECTIVES); break;
    case 5: scrollback_screen_leave(); break;
    default: break;
    }
}

void scrollback_screen_init()
{
    const int res = sb_res();
    beam_pause_sounds();
    audio_stream_pause_all();
    common_set_interface_palette("BriefingPalette");

    Scrollback_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    // Without its mask the screen still works from the keyboard.
    const int mask = bm_load(MASKS[res]);
    if (mask >= 0) {
        Scrollback_window.set_mask_bmap_id(mask, MASKS[res]);
    }
    for (int i = 0; i < SCROLLBACK_NUM_BUTTONS; i++) {
        ui_button_info &b = Scrollback_buttons[res][i];
        b.button.create(&Scrollback_window, "", b.x, b.y, 60, 30, i < 2 ? 1 : 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    Scrollback_buttons[res][0].button.set_hotkey(KEY_UP);
    Scrollback_buttons[res][1].button.set_hotkey(KEY_DOWN);
    for (const scrollback_label &l : LABELS) {
        ui_button_info &b = Scrollback_buttons[res][l.button];
        Scrollback_window.add_xstr(XSTR(l.text, l.id), l.id, b.text_x, b.text_y, &b.button, l.colour_set, -1);
    }

    Scrollback_background = bm_load(BACKGROUNDS[res]);
    mission_log_build_lines(LOG_WIDTH);
    Scrollback_objective_lines =
        mission_goals_display_init(TIME_X[res], LIST_TOP[res], LOG_WIDTH, OBJECTIVES_HEIGHT[res]);
    compute_total_height();
    Scrollback_offset = Scrollback_mode == SCROLLBACK_MODE_OBJECTIVES ? 0 : scrollback_max_offset();
    Scrollback_inited = 1;
}

void scrollback_screen_frame(float frametime)
{
    (void)frametime;
    const int res = sb_res();
    const int k = Scrollback_window.process();
    process_key(k);
    for (int i = 0; i < SCROLLBACK_NUM_BUTTONS; i++) {
        if (Scrollback_buttons[res][i].button.pressed()) {
            scrollback_button_pressed(i);
        }
    }

    int bw = 0, bh = 0;
    if (Scrollback_background >= 0) {
        bm_get_info(Scrollback_background, &bw, &bh);
    }
    if (Scrollback_background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Scrollback_background >= 0) {
        gr_screen.gf_set_bitmap(Scrollback_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    if (Scrollback_mode == SCROLLBACK_MODE_OBJECTIVES) {
        mission_goals_display_legend();
    }
    Scrollback_window.draw();

    const int tab_button = Scrollback_mode == SCROLLBACK_MODE_MESSAGES ? 2
                           : Scrollback_mode == SCROLLBACK_MODE_EVENTS ? 3
                                                                       : 4;
    Scrollback_buttons[res][tab_button].button.draw_forced(2);

    switch (Scrollback_mode) {
    case SCROLLBACK_MODE_EVENTS:
        mission_log_draw_lines(Scrollback_offset, TIME_X[res], LIST_TOP[res], LOG_WIDTH, LIST_HEIGHT[res]);
        break;
    case SCROLLBACK_MODE_OBJECTIVES:
        mission_goals_display_draw(Scrollback_offset);
        break;
    default:
        draw_messages();
        break;
    }

    const int h = gr_get_font_height();
    gr_set_color(160, 144, 160);
    const int now_ms = (int)(((long long)mission_time * 1000) >> 16);
    gr_print_timestamp(CLOCK_POS[res][0], CLOCK_POS[res][1] - h, now_ms);
    gr_printf(CLOCK_LABEL_POS[res][0], CLOCK_LABEL_POS[res][1] - h, "%s", XSTR("Current time", 289));
    gr_flip();
}

void scrollback_screen_close()
{
    if (Scrollback_inited) {
        mission_goals_display_close();
        mission_log_free_lines();
        if (Scrollback_background >= 0) {
            bm_release(Scrollback_background);
        }
        Scrollback_background = -1;
        Scrollback_window.destroy();
        common_free_interface_palette();
        Scrollback_inited = 0;
    }
    game_flush_input();
    beam_unpause_sounds();
    audio_stream_unpause_all();
}
