// The objectives display (three headed lists of goals with status icons,
// shared by the briefing, the message log and the objectives screen) and the
// objectives screen of its own.

#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/multi.h"
#include "parse/textutil.h"
#include "sound/sound.h"
#include "ui/ui.h"

#include <cstring>

// Interface sounds of the screen.
#define GOAL_SND_SCROLL 9
#define GOAL_SND_REFUSE 10
#define GOAL_SND_EXIT 18
#define GOAL_SND_HOVER 17


// One state serves every view. mission_goals_display_init and goal_screen_init both rebuild it
// from scratch, so the last one called decides what is drawn. The lists hold pointers to goals,
// not copies.
goal_display_state Goal_display;

// The order must match the GOAL_DISPLAY_ICON_* indices, because name i is loaded into icons[i] and
// goal_status_icon picks from there by those indices.
static const char *const Goal_icon_names[GOAL_DISPLAY_NUM_ICONS] = {"ObjComp", "ObjIncomp", "ObjFail"};

// The text column's offset from the icon column, by base resolution.
static int goal_text_offset()
{
    return gr_screen.res == GR_1024 ? 58 : 36;
}

// ---------------------------------------------------------------------------
// Building

static void goal_lists_clear()
{
    for (goal_display_list &l : Goal_display.lists) {
        l.count = 0;
    }
    Goal_display.num_lines = 0;
    // Clearing the mark lets a new build give its own warning when the line buffer fills up.
    Goal_display.full_warned = 0;
}

// A goal of the selection into its list; the lists keep their first 15.
static void goal_list_add(goal_display_list *list, mission_goal *goal)
{
    if (list->count >= GOAL_DISPLAY_MAX_PER_LIST) {
        Warning("More than %d objectives of one kind; \"%s\" is not shown", GOAL_DISPLAY_MAX_PER_LIST, goal->name);
        return;
    }
    list->goals[list->count++] = goal;
}

// Picks the goals: valid ones, of team when team >= 0, bonus goals only once
// complete.
static void goal_select(int team)
{
    for (int i = 0; i < Num_goals && i < MAX_GOALS; i++) {
        mission_goal *g = &Mission_goals[i];
        if (g->type & GOAL_FLAG_INVALID) {
            continue;
        }
        if (team >= 0 && g->team != team) {
            continue;
        }
        // The GOAL_TYPE_* values also serve as indices of the three lists. The mask strips the
        // flag bits that share the type field.
        switch (g->type & GOAL_TYPE_MASK) {
        case GOAL_TYPE_PRIMARY: goal_list_add(&Goal_display.lists[GOAL_TYPE_PRIMARY], g); break;
        case GOAL_TYPE_SECONDARY: goal_list_add(&Goal_display.lists[GOAL_TYPE_SECONDARY], g); break;
        case GOAL_TYPE_BONUS:
            if (g->status == GOAL_COMPLETE) {
                goal_list_add(&Goal_display.lists[GOAL_TYPE_BONUS], g);
            }
            break;
        default: Error("Unknown goal priority encountered when displaying goals in mission\n");
        }
    }
}

// 1 when another line fits; a full buffer warns once and refuses.
static int goal_line_room()
{
    if (Goal_display.num_lines < GOAL_DISPLAY_MAX_LINES) {
        return 1;
    }
    if (!Goal_display.full_warned) {
        Warning("Goal text space exhausted: the rest of the objectives is not shown");
        Goal_display.full_warned = 1;
    }
    return 0;
}

// A blank has length 0. goal_draw_line skips such lines, so it takes up a row on the screen and
// draws nothing.
static void goal_add_blank()
{
    if (goal_line_room()) {
        Goal_display.line_lengths[Goal_display.num_lines] = 0;
        Goal_display.line_starts[Goal_display.num_lines] = "";
        Goal_display.num_lines++;
    }
}

// Wraps a text into the free lines; returns how many it took.
static int goal_add_text(const char *text)
{
    if (!goal_line_room()) {
        return 0;
    }
    const int at = Goal_display.num_lines;
    // The width covers the icon column too, so that part is taken off before wrapping: 385 - 58
    // leaves 327 for the text at GR_1024 on the objectives screen. The last argument is the number
    // of entries still free, which keeps the split inside the arrays.
    const int n = split_text_into_lines(text, Goal_display.width - goal_text_offset(), &Goal_display.line_lengths[at],
                                        &Goal_display.line_starts[at], GOAL_DISPLAY_MAX_LINES - at);
    Goal_display.num_lines += n;
    return n;
}

static void goal_build_list(int which, const char *heading)
{
    goal_add_text(heading);
    goal_add_blank();
    goal_display_list &l = Goal_display.lists[which];
    for (int i = 0; i < l.count; i++) {
        if (i > 0) {
            goal_add_blank();
        }
        // The offset must be taken before the text is added, since goal_add_text moves num_lines
        // on. A goal that no longer fits gets a span of 0.
        l.line_offsets[i] = Goal_display.num_lines;
        l.line_spans[i] = goal_add_text(l.goals[i]->message);
    }
}

// Needs the geometry and the selected goals in place, because wrapping reads the width and the
// headings depend on the list counts. The primary heading appears even when its list is empty; the
// other two are left out.
static void goal_build_lines()
{
    Goal_display.num_lines = 0;
    goal_build_list(GOAL_TYPE_PRIMARY, XSTR("*Primary Objectives", 399));
    if (Goal_display.lists[GOAL_TYPE_SECONDARY].count > 0) {
        goal_add_blank();
        goal_add_blank();
        goal_build_list(GOAL_TYPE_SECONDARY, XSTR("*Secondary Objectives", 400));
    }
    if (Goal_display.lists[GOAL_TYPE_BONUS].count > 0) {
        goal_add_blank();
        goal_add_blank();
        goal_build_list(GOAL_TYPE_BONUS, XSTR("*Bonus Objectives", 401));
    }
}

static void goal_set_geometry(int x, int y, int w, int h)
{
    Goal_display.icon_x = x;
    Goal_display.text_x = x + goal_text_offset();
    Goal_display.top_y = y;
    Goal_display.width = w;
    Goal_display.height = h;
}

// A bitmap that can't be loaded leaves a negative handle, which the drawing code and
// goal_release_icons both skip.
static void goal_load_icons()
{
    for (int i = 0; i < GOAL_DISPLAY_NUM_ICONS; i++) {
        Goal_display.icons[i] = bm_load(Goal_icon_names[i]);
    }
}

static void goal_release_icons()
{
    for (int &icon : Goal_display.icons) {
        if (icon >= 0) {
            bm_release(icon);
        }
        // The reset keeps a second release from touching the same handle again and makes later
        // drawing leave the icons out.
        icon = -1;
    }
}

// Returns the number of text lines built, from which a caller can work out how far first_line may
// go when drawing. It also loads the icons, so pair it with mission_goals_display_close.
int mission_goals_display_init(int x, int y, int w, int h)
{
    goal_set_geometry(x, y, w, h);
    goal_lists_clear();
    // The value -1 selects the goals of all teams. It stays that way outside team missions, and
    // also when there is no local player to take a team from.
    int team = -1;
    if (game_is_multiplayer() && (Mission_info.game_type & MISSION_TYPE_MULTI_TEAMS) &&
        local_net_player) {
        team = local_net_player->team;
    }
    goal_select(team);
    goal_build_lines();
    goal_load_icons();
    return Goal_display.num_lines;
}

void mission_goals_display_close()
{
    goal_release_icons();
}

// ---------------------------------------------------------------------------
// Drawing

static void goal_draw_line(int n, int dy)
{
    // Rows outside the text draw nothing, so the caller may ask for more rows than there are
    // lines.
    if (n < 0 || n >= Goal_display.num_lines || Goal_display.line_lengths[n] <= 0) {
        return;
    }
    const char *start = Goal_display.line_starts[n];
    int len = Goal_display.line_lengths[n];
    char text[256];
    const int y = Goal_display.top_y + dy;
    // The star marks a heading and is not drawn. The heading gets a horizontal rule on either
    // side: with the icon column at 72, the text at 130 and a width of 385, the left one runs from
    // 72 to 128 and the right one from just past the text to 457.
    if (start[0] == '*') {
        start++;
        len--;
        if (len > (int)sizeof(text) - 1) {
            len = (int)sizeof(text) - 1;
        }
        memcpy(text, start, (size_t)len);
        text[len] = '\0';
        int tw = 0, th = 0;
        gr_get_string_size(&tw, &th, text);
        gr_set_color_record(&alpha_color_violet_grey);
        gr_screen.gf_string(Goal_display.text_x, y, text, true);
        const int mid = y + th / 2 - 1;
        gr_screen.gf_line(Goal_display.icon_x, mid, Goal_display.text_x - 2, mid, true);
        gr_screen.gf_line(Goal_display.text_x + tw + 1, mid, Goal_display.icon_x + Goal_display.width, mid, true);
        return;
    }
    if (len > (int)sizeof(text) - 1) {
        len = (int)sizeof(text) - 1;
    }
    // A stored line is a start and a length and need not end in a null, so it is copied and
    // terminated for the string call. Lines longer than 255 characters are cut.
    memcpy(text, start, (size_t)len);
    text[len] = '\0';
    gr_set_color_record(&alpha_color_silver);
    gr_screen.gf_string(Goal_display.text_x, y, text, true);
}

static int goal_status_icon(int status)
{
    switch (status) {
    case GOAL_COMPLETE: return Goal_display.icons[GOAL_DISPLAY_ICON_COMPLETE];
    case GOAL_INCOMPLETE: return Goal_display.icons[GOAL_DISPLAY_ICON_INCOMPLETE];
    case GOAL_FAILED: return Goal_display.icons[GOAL_DISPLAY_ICON_FAILED];
    default: return -1;
    }
}

// The status is read from the goal on each draw, so an icon follows a change of status although
// the text lines were built earlier.
static void goal_draw_list_icons(const goal_display_list &l, int first_line)
{
    const int fh = gr_get_font_height();
    for (int i = 0; i < l.count; i++) {
        const int icon = goal_status_icon(l.goals[i]->status);
        if (icon < 0) {
            continue;
        }
        int bw = 0, bh = 0;
        bm_get_info(icon, &bw, &bh);
        const int y = Goal_display.top_y + fh * (l.line_offsets[i] - first_line) + (fh * l.line_spans[i]) / 2 - bh / 2;
        // An icon may stick out of the area by half its height at the top or bottom; beyond that
        // it is left out. For top 152, height 299 and an icon 16 high, y starts at 144 and the
        // lower edge ends at 459.
        if (y >= Goal_display.top_y - bh / 2 && y + bh <= Goal_display.top_y + Goal_display.height + bh / 2) {
            gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(Goal_display.icon_x, y, true);
        }
    }
}

void mission_goals_display_draw(int first_line)
{
    const int fh = gr_get_font_height();
    // Only rows that fit completely are drawn: a height of 299 with a font height of 10 gives 29.
    // The test for a positive font height also guards the loop, whose condition would stay true
    // for a height of 0.
    if (fh > 0 && fh <= Goal_display.height) {
        for (int k = 0; (k + 1) * fh <= Goal_display.height; k++) {
            goal_draw_line(first_line + k, k * fh);
        }
    }
    // Icons belong to whole goals rather than single rows, so they are placed in a second step
    // from the offsets and spans of each list.
    for (const goal_display_list &l : Goal_display.lists) {
        goal_draw_list_icons(l, first_line);
    }
}

void mission_goals_display_legend()
{
    // Icon x, y then text x, y for complete, incomplete and failed, by layout.
    static const int legend[4][3][4] = {
        {{170, 339, 195, 344}, {280, 339, 306, 344}, {406, 339, 432, 344}},
        {{272, 542, 310, 546}, {448, 542, 486, 546}, {650, 542, 688, 546}},
        {{150, 339, 175, 344}, {290, 339, 316, 344}, {406, 339, 432, 344}},
        {{272, 542, 310, 546}, {498, 542, 536, 546}, {650, 542, 688, 546}},
    };
    static const char *const texts[3] = {"Complete", "Incomplete", "Failed"};
    static const int text_ids[3] = {1437, 1438, 1439};
    // German uses rows 2 and 3 and every other language rows 0 and 1; the odd row is the one for
    // GR_1024. German at GR_1024 is 2 + 1 = 3.
    const int layout = (Lcl_current_lang == LCL_GERMAN ? 2 : 0) + (gr_screen.res == GR_1024 ? 1 : 0);
    for (int i = 0; i < GOAL_DISPLAY_NUM_ICONS; i++) {
        const int *p = legend[layout][i];
        if (Goal_display.icons[i] >= 0) {
            gr_screen.gf_set_bitmap(Goal_display.icons[i], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(p[0], p[1], true);
        }
        gr_set_color_record(&alpha_color_silver);
        gr_screen.gf_string(p[2], p[3], XSTR(texts[i], text_ids[i]), true);
    }
}

// ---------------------------------------------------------------------------
// The objectives screen

#define GOAL_BUTTON_SCROLL_UP 0
#define GOAL_BUTTON_SCROLL_DOWN 1
#define GOAL_BUTTON_EXIT 2
#define GOAL_NUM_BUTTONS 3

// In the two-element arrays, entry 0 is for the base layout and entry 1 for GR_1024.
// goal_screen_init picks one index and uses it for all of them.
struct goal_button_info {
    const char *filename[2];  // by base resolution
    int x[2], y[2];
    int hotspot;
    int repeat;
};

// The rows must stay in the order of the GOAL_BUTTON_* indices: goal_screen_init copies row i to
// Goal_buttons[i], and the frame code asks those buttons by index.
static const goal_button_info Goal_button_info[GOAL_NUM_BUTTONS] = {
    {{"MOB_00", "2_MOB_00"}, {475, 760}, {288, 461}, 0, 1},
    {{"MOB_01", "2_MOB_01"}, {475, 760}, {336, 538}, 1, 1},
    {{"MOB_02", "2_MOB_02"}, {553, 885}, {409, 654}, 2, 0},
};

static const char *const Goal_background[2] = {"ObjectivesBG", "2_ObjectivesBG"};
static const char *const Goal_mask[2] = {"Objectives-m", "2_Objectives-m"};
// Each row holds x, y, width and height, in the order goal_set_geometry takes them. Only the
// position differs between the two layouts.
static const int Goal_screen_geometry[2][4] = {{45, 95, 385, 299}, {72, 152, 385, 299}};

static UI_WINDOW Goal_window;
static UI_BUTTON Goal_buttons[GOAL_NUM_BUTTONS];
static int Goal_background_bitmap = -1;
// The index of the text line shown at the top of the area. It goes back to 0 whenever the screen
// is opened.
static int Goal_scroll_offset = 0;

int goal_screen_scroll_offset()
{
    return Goal_scroll_offset;
}

// Only posts the event. When called from goal_screen_do_frame, the rest of that frame is still
// processed and drawn.
void goal_screen_exit()
{
    gamesnd_play_interface_sound(GOAL_SND_EXIT);
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}

static void goal_screen_hover()
{
    gamesnd_play_interface_sound(GOAL_SND_HOVER);
}

void goal_screen_init()
{
    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    Goal_scroll_offset = 0;
    // The steps from here to goal_build_lines depend on their order: the lists must be empty
    // before goals are selected, and the width must be known before the text is wrapped.
    goal_lists_clear();
    const int *g = Goal_screen_geometry[res];
    goal_set_geometry(g[0], g[1], g[2], g[3]);
    goal_select((game_is_multiplayer() && (Mission_info.game_type & MISSION_TYPE_MULTI_TEAMS)) ? 0 : -1);
    goal_build_lines();

    common_set_interface_palette("ObjectivesPalette");
    Goal_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Goal_window.set_mask_bmap(Goal_mask[res]);
    for (int i = 0; i < GOAL_NUM_BUTTONS; i++) {
        // The buttons are created with a pointer to Goal_window, so the window has to be set up
        // first.
        const goal_button_info &b = Goal_button_info[i];
        Goal_buttons[i].create(&Goal_window, "", b.x[res], b.y[res], 60, 30, b.repeat, 1);
        Goal_buttons[i].set_highlight_action(goal_screen_hover);
        Goal_buttons[i].set_bmaps(b.filename[res]);
        Goal_buttons[i].link_hotspot(b.hotspot);
    }
    Goal_buttons[GOAL_BUTTON_SCROLL_UP].set_hotkey(KEY_UP);
    Goal_buttons[GOAL_BUTTON_SCROLL_DOWN].set_hotkey(KEY_DOWN);

    Goal_background_bitmap = bm_load(Goal_background[res]);
    // A missing background does not stop the screen: the frame code clears the screen instead of
    // drawing it.
    if (Goal_background_bitmap < 0) {
        Warning("Could not load the background bitmap: ObjectivesBG.pcx");
    }
    goal_load_icons();
}

static void goal_scroll_up()
{
    if (Goal_scroll_offset > 0) {
        Goal_scroll_offset--;
        gamesnd_play_interface_sound(GOAL_SND_SCROLL);
    } else {
        gamesnd_play_interface_sound(GOAL_SND_REFUSE);
    }
}

static void goal_scroll_down()
{
    const int fh = gr_get_font_height();
    // Counts the whole rows that fit, as in mission_goals_display_draw; a font height of 0 gives 0
    // rather than a division by zero.
    const int visible = fh > 0 ? Goal_display.height / fh : 0;
    // Scrolling ends when the last line is in view. With 35 lines and 29 visible, the offset can
    // rise to 6, where 6 + 29 is no longer below 35 and the refusal sound plays.
    if (Goal_scroll_offset + visible < Goal_display.num_lines) {
        Goal_scroll_offset++;
        gamesnd_play_interface_sound(GOAL_SND_SCROLL);
    } else {
        gamesnd_play_interface_sound(GOAL_SND_REFUSE);
    }
}

void goal_screen_do_frame(float /*frametime*/)
{
    const int k = Goal_window.process();
    // The arrow keys are also the scroll buttons' hotkeys, which press the
    // buttons: one press scrolls one line.
    switch (k) {
    case KEY_UP:
        if (!Goal_buttons[GOAL_BUTTON_SCROLL_UP].pressed()) {
            goal_scroll_up();
        }
        break;
    case KEY_DOWN:
        if (!Goal_buttons[GOAL_BUTTON_SCROLL_DOWN].pressed()) {
            goal_scroll_down();
        }
        break;
    case KEY_ESC: goal_screen_exit(); break;
    default: break;
    }
    if (Goal_buttons[GOAL_BUTTON_SCROLL_UP].pressed()) {
        goal_scroll_up();
    }
    if (Goal_buttons[GOAL_BUTTON_SCROLL_DOWN].pressed()) {
        goal_scroll_down();
    }
    if (Goal_buttons[GOAL_BUTTON_EXIT].pressed()) {
        goal_screen_exit();
    }

    if (Goal_background_bitmap < 0) {
        gr_screen.gf_clear();
    } else {
        int w = 0, h = 0;
        bm_get_info(Goal_background_bitmap, &w, &h);
        // A background of a different size than the screen may leave parts of it uncovered, which
        // would keep old pixels, so the screen is cleared first.
        if (w != gr_screen.max_w || h != gr_screen.max_h) {
            gr_screen.gf_clear();
        }
        gr_screen.gf_set_bitmap(Goal_background_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    // The window and the text have to follow the background, which would otherwise cover them. The
    // flip comes last and shows the finished frame.
    Goal_window.draw();
    mission_goals_display_draw(Goal_scroll_offset);
    gr_flip();
}

void goal_screen_close()
{
    if (Goal_background_bitmap >= 0) {
        bm_release(Goal_background_bitmap);
        // The -1 marks the bitmap as gone, so closing again does not release it twice.
        Goal_background_bitmap = -1;
    }
    goal_release_icons();
    Goal_window.destroy();
    common_free_interface_palette();
    game_flush_input();
}
