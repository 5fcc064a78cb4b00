/*
 * Scrolls a text built from a table past a slide show of cross-fading pictures, and leaves for the
 * tech room screens or the main menu. credits_init builds and measures the text, opens the music
 * and creates the window; credits_do_frame then handles input, draws, and lastly advances the
 * clock that moves text and pictures; credits_close releases what the visit loaded. The three
 * share the static variables below and must run in that order: before the first credits_init the
 * picture handles are zeros, which would pass for loaded bitmaps.
 */
#include "menuui/credits.h"
#include "menuui/credits_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"
#include "menuui/techmenu.h"
#include "missionui/missionscreencommon.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "sound/audiostr.h"
#include "ui/ui.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define CREDITS_NUM_RES 2
#define CREDITS_BUTTONS 5
// Wait in milliseconds between credits_init and the start of the music, counted on the timestamp
// clock that credits_do_frame itself advances.
#define CREDITS_MUSIC_DELAY_MS 2000

static const char *const Credits_no_text = "No credits available.";
// Added unwrapped ahead of the table's first line when that line is exactly "Design:"; its three
// line ends leave two blank lines below it.
static const char *const Credits_design_heading = "ORIGINAL BRONTELL STAFF:\n\n\n";
// The acknowledgement block shown above the table's lines.
static const char *const Credits_builtin_block =
    "MRV ZOREVOZE\n"
    "\n"
    "This engine and its game program\n"
    "were written from scratch by their team.\n"
    "\n"
    "Built on free libraries:\n"
    "SDL, OpenGL, OpenAL, Ogg Vorbis, Theora, Lua and libjpeg.\n"
    "\n"
    "\n";

// The first index is the button number, shared with Credits_labels, credits_button_pressed and the
// literal indices in credits_init and credits_do_frame, so a reordering must touch them all. The
// second index is the result of credits_res.
static ui_button_info Credits_buttons[CREDITS_BUTTONS][CREDITS_NUM_RES] = {
    {ui_button_info("TDB_00", 7, 3, 37, 7, 0), ui_button_info("2_TDB_00", 12, 5, 59, 12, 0)},
    {ui_button_info("TDB_01", 7, 18, 37, 23, 1), ui_button_info("2_TDB_01", 12, 31, 59, 37, 1)},
    {ui_button_info("TDB_02", 7, 34, 37, 38, 2), ui_button_info("2_TDB_02", 12, 56, 59, 62, 2)},
    {ui_button_info("TDB_03", 7, 49, 37, 54, 3), ui_button_info("2_TDB_03", 12, 81, 59, 88, 3)},
    {ui_button_info("CRB_04", 571, 425, 588, 413, 4), ui_button_info("2_CRB_04", 914, 681, 953, 668, 4)},
};

struct credits_label {
    const char *text;
    int id;
    int colour_set;
};
static const credits_label Credits_labels[CREDITS_BUTTONS] = {
    {"Technical Database", 1055, UI_XSTR_COLOR_GREEN}, {"Mission Simulator", 1056, UI_XSTR_COLOR_GREEN},
    {"Cutscenes", 1057, UI_XSTR_COLOR_GREEN},          {"Credits", 1058, UI_XSTR_COLOR_GREEN},
    {"Exit", 1420, UI_XSTR_COLOR_PINK},
};

static const char *const Credits_background[CREDITS_NUM_RES] = {"Credits", "2_Credits"};
static const char *const Credits_mask[CREDITS_NUM_RES] = {"Credits-M", "2_Credits-M"};
// Left, top, width and height for each resolution. The width is where the text wraps, the height
// is where its scrolling starts.
static const int Credits_text_coords[CREDITS_NUM_RES][4] = {{26, 316, 482, 157}, {144, 507, 568, 249}};
// Left, top, width and height of the box in which the pictures are centred.
static const int Credits_image_coords[CREDITS_NUM_RES][4] = {{219, 15, 394, 286}, {351, 25, 629, 455}};

static UI_WINDOW Credits_window;
static int Credits_background_bitmap = -1;
// Owns the characters Credits_text points to; after a change to this string the pointer has to be
// taken again.
static std::string Credits_text_owned;
static const char *Credits_text = nullptr;
// Falls from Credits_text_start, the height of the rectangle, to Credits_text_limit, minus the
// height of the text, and then starts over.
static float Credits_text_pos = 0.0f;
static float Credits_text_start = 0.0f;
static float Credits_text_limit = 0.0f;
// Bitmap handles, -1 while not loaded. They fill up as the show advances and stay until
// credits_close, so a second round needs no reload.
static int Credits_images[CREDITS_NUM_IMAGES];
static int Credits_image_index = 0;
// Seconds the current picture has been up; brought back below CREDITS_IMAGE_TIME before a frame
// ends.
static float Credits_fade_time = 0.0f;
static int Credits_music_handle = -1;
// 0 means that no music start is pending.
static int Credits_music_stamp = 0;
static int Credits_frame_time_ms = 0;
static int Credits_last_time_ms = 0;

// The result indexes the two-entry tables above, so a resolution other than GR_1024 falls back to
// the GR_640 entries.
static int credits_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

static bool credits_multi_pilot()
{
    return Player && (Player->flags & PLAYER_FLAG_IS_MULTI);
}

// Bytes not listed stay as they are. The new codes lie between 0x81 and 0xA3 and the listed
// letters start at 0xC4, so mapping a text twice changes nothing more. Example: 0xE9 is entry 10
// of from and becomes entry 10 of to, 0x82.
void credits_map_characters(std::string &text)
{
    // Accented letters of Latin-1 and the same letters in the font's order.
    static const unsigned char from[] = {0xC4, 0xC9, 0xD6, 0xDC, 0xE0, 0xE1, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB,
                                         0xEC, 0xED, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF6, 0xF9, 0xFA, 0xFB, 0xFC};
    static const unsigned char to[] = {0x8E, 0x90, 0x99, 0x9A, 0x85, 0xA0, 0x83, 0x84, 0x87, 0x8A, 0x82, 0x88, 0x89,
                                       0x8D, 0xA1, 0x8C, 0x8B, 0x95, 0xA2, 0x93, 0x94, 0x97, 0xA3, 0x96, 0x81};
    for (char &c : text) {
        // Plain char may be signed; 0xE9 would then compare as a negative number and match no
        // entry.
        const unsigned char u = (unsigned char)c;
        for (size_t i = 0; i < sizeof(from); i++) {
            if (u == from[i]) {
                c = (char)to[i];
                break;
            }
        }
    }
}

// Appends line, cut at its last blank that fits whenever it is wider than
// width, each piece ending with a line end.
static void credits_append_wrapped(std::string &out, const char *line, int width)
{
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, line);
    // An empty line leaves here as a bare line end, which keeps the table's blank lines.
    if (!line[0] || w <= width) {
        out += line;
        out += '\n';
        return;
    }
    int lengths[CREDITS_MAX_LINE + 1];
    const char *starts[CREDITS_MAX_LINE + 1];
    const int n = split_text_into_lines(line, width, lengths, starts, CREDITS_MAX_LINE + 1);
    if (n <= 0) {
        out += '\n';
        return;
    }
    for (int i = 0; i < n; i++) {
        out.append(starts[i], (size_t)(lengths[i] > 0 ? lengths[i] : 0));
        out += '\n';
    }
}

// Reads through the parser's global parse_ptr, so it must not be called in the middle of another
// parse. A parse abort discards the lines gathered so far and returns the fixed text without the
// built-in block.
std::string credits_build_text(int width)
{
    if (!cf_exists_in_search_path("credits.tbl", CF_TYPE_TABLES)) {
        return Credits_no_text;
    }
    std::string lines_text;
    bool first = true;
    try {
        read_file_text("credits.tbl", CF_TYPE_TABLES);
        reset_parse();
        const char *p = parse_ptr;
        // Every line up to "#end"; a table left open ends with its text.
        while (*p && *p != PARSE_EOF_CHAR) {
            const char *eol = p;
            while (*eol && *eol != '\n' && *eol != PARSE_EOF_CHAR) {
                eol++;
            }
            // Compares four characters regardless of case, so "#END" and "#ending" both stop the
            // reading.
            if (!strncasecmp(p, "#end", 4)) {
                break;
            }
            char line[CREDITS_MAX_LINE + 1];
            size_t len = (size_t)(eol - p);
            // The rest of a longer line is dropped, not carried over, because p moves on from eol:
            // of 600 characters the last 89 are lost.
            if (len > CREDITS_MAX_LINE) {
                len = CREDITS_MAX_LINE;
            }
            memcpy(line, p, len);
            line[len] = '\0';
            // This also strips the carriage return of CR LF files, which would otherwise defeat
            // the "Design:" comparison.
            while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t' || line[len - 1] == '\r')) {
                line[--len] = '\0';
            }
            if (first && !strcmp(line, "Design:")) {
                lines_text += Credits_design_heading;
            }
            // Cleared by whatever line comes first, so a "Design:" below a blank opening line gets
            // no heading.
            first = false;
            credits_append_wrapped(lines_text, line, width);
            p = (*eol == '\n') ? eol + 1 : eol;
        }
    } catch (const parse_abort_exception &) {
        return Credits_no_text;
    }
    std::string text = Credits_builtin_block;
    text += lines_text;
    credits_map_characters(text);
    return text;
}

// The text pointer is borrowed from the module and must not be used after credits_close.
credits_view credits_current_view()
{
    credits_view v;
    v.text = Credits_text;
    v.text_pos = Credits_text_pos;
    v.text_start = Credits_text_start;
    v.text_limit = Credits_text_limit;
    v.image_index = Credits_image_index;
    v.fade_time = Credits_fade_time;
    memcpy(v.images, Credits_images, sizeof(v.images));
    v.music_handle = Credits_music_handle;
    return v;
}

void credits_init()
{
    const int res = credits_res();
    const int track = event_music_find_menu_track("Cinema");
    // A stream that is already open is kept, since overwriting its handle would lose it. The track
    // test comes first because a negative track cannot index Menu_music_tracks.
    if (track >= 0 && Credits_music_handle < 0 && Menu_music_tracks[track].filename[0]) {
        Credits_music_handle = audio_stream_open(Menu_music_tracks[track].filename, ASF_EVENTMUSIC);
    }
    Credits_music_stamp = timestamp(CREDITS_MUSIC_DELAY_MS);
    Credits_frame_time_ms = 0;
    // The first frame measures its time step from here.
    Credits_last_time_ms = timer_milliseconds();

    Credits_text_owned = credits_build_text(Credits_text_coords[res][2]);
    Credits_text = Credits_text_owned.c_str();

    int w = 0, h = 0;
    gr_get_string_size(&w, &h, Credits_text, (int)Credits_text_owned.size());
    Credits_text_start = (float)Credits_text_coords[res][3];
    // A pass ends once the whole text has moved out at the top. Example at 640 with a text 593
    // high: from 157 to -593 is 750 pixels, 50 seconds at the normal rate or 12.5 with left shift
    // held.
    Credits_text_limit = -(float)h;
    Credits_text_pos = Credits_text_start;

    Credits_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Credits_window.set_mask_bmap(Credits_mask[res]);
    common_set_interface_palette("InterfacePalette");

    for (int i = 0; i < CREDITS_BUTTONS; i++) {
        ui_button_info &b = Credits_buttons[i][res];
        b.button.create(&Credits_window, "", b.x, b.y, 60, 30, i < 2, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
        Credits_window.add_xstr(Credits_labels[i].text, Credits_labels[i].id, b.text_x, b.text_y, &b.button,
                                Credits_labels[i].colour_set);
    }
    // Shift-Tab in credits_do_frame makes the same test, so that it does not press the disabled
    // button 2.
    if (credits_multi_pilot()) {
        Credits_buttons[1][res].button.disable();
        Credits_buttons[2][res].button.disable();
    }
    Credits_buttons[4][res].button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);
    Credits_background_bitmap = bm_load(Credits_background[res]);

    Credits_image_index = rand() % CREDITS_NUM_IMAGES;
    Credits_fade_time = 0.0f;
    for (int &img : Credits_images) {
        img = -1;
    }
}

void credits_close()
{
    for (int &img : Credits_images) {
        if (img >= 0) {
            bm_release(img);
        }
        img = -1;
    }
    if (Credits_music_handle >= 0) {
        audio_stream_close(Credits_music_handle, 1);
        Credits_music_handle = -1;
    }
    Credits_text_owned.clear();
    // With a null pointer credits_do_frame skips the text.
    Credits_text = nullptr;
    if (Credits_background_bitmap >= 0) {
        bm_release(Credits_background_bitmap);
    }
    Credits_background_bitmap = -1;
    Credits_window.destroy();
    common_free_interface_palette();
}

// Buttons 0 to 2 pass on the result of techroom_goto_screen; non-zero makes credits_do_frame
// return without drawing. Button 4 posts its event and returns 0, so that frame is still drawn.
// Button 3 is this screen's own tab and does nothing.
int credits_button_pressed(int n)
{
    switch (n) {
    case 0:
        return techroom_goto_screen(TECH_ROOM_DATABASE);
    case 1:
        return techroom_goto_screen(TECH_ROOM_SIMULATOR);
    case 2:
        return techroom_goto_screen(TECH_ROOM_CUTSCENES);
    case 4:
        gamesnd_play_interface_sound(7);
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        game_flush_input();
        return 0;
    default:
        return 0;
    }
}

// Loads picture n (the "2_" file at 1024x768) unless it is loaded.
static void credits_load_image(int n)
{
    if (Credits_images[n] >= 0) {
        return;
    }
    char name[32];
    snprintf(name, sizeof(name), credits_res() == GR_1024 ? "2_CrIm%.2d" : "CrIm%.2d", n);
    // A negative result leaves the slot open, so the load is tried again on the next frame that
    // needs the picture.
    Credits_images[n] = bm_load(name);
}

void credits_do_frame(float frametime)
{
    (void)frametime;
    const int res = credits_res();

    if (Credits_music_stamp && timestamp_passed(Credits_music_stamp)) {
        // Clearing the stamp makes this a single attempt per visit.
        Credits_music_stamp = 0;
        if (Credits_music_handle >= 0 && !audio_stream_is_playing(Credits_music_handle)) {
            audio_stream_play(Credits_music_handle, Event_music_volume, 1);
        }
    }

    const int k = Credits_window.process();
    switch (k) {
    case KEY_ESC:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        key_flush();
        break;
    case KEY_TAB:
    case KEY_CTRLED_BIT | KEY_DOWN:
        // The keys press a button instead of changing screens themselves, so the loop below
        // handles keyboard and mouse alike.
        Credits_buttons[0][res].button.press_button();
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
    case KEY_CTRLED_BIT | KEY_UP:
        Credits_buttons[credits_multi_pilot() ? 0 : 2][res].button.press_button();
        break;
    default:
        break;
    }

    for (int i = 0; i < CREDITS_BUTTONS; i++) {
        if (Credits_buttons[i][res].button.pressed() && credits_button_pressed(i)) {
            return;
        }
    }

    gr_screen.gf_reset_clip();
    techroom_draw_screen_background(Credits_background_bitmap);

    // Wraps from picture 45 to 0. Both pictures are loaded up front because the cross-fade needs
    // the two together.
    const int next = Credits_image_index + 1 < CREDITS_NUM_IMAGES ? Credits_image_index + 1 : 0;
    credits_load_image(Credits_image_index);
    credits_load_image(next);
    const int cur_bm = Credits_images[Credits_image_index];
    const int next_bm = Credits_images[next];
    if (cur_bm >= 0 && next_bm >= 0) {
        const int *ic = Credits_image_coords[res];
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        bm_get_info(cur_bm, &w1, &h1);
        bm_get_info(next_bm, &w2, &h2);
        // Zero or less during the first eight seconds, then rising through the ninth: at 8.25
        // seconds it is 25, a blend of 0.25. When the index moves on, the blend is back near 0
        // with the new picture as the current one, so no jump shows.
        float pct = 100.0f - (CREDITS_IMAGE_TIME - Credits_fade_time) * 100.0f;
        if (pct < 0.0f) {
            pct = 0.0f;
        }
        gr_screen.gf_cross_fade(cur_bm, next_bm, ic[0] + (ic[2] - w1) / 2, ic[1] + (ic[3] - h1) / 2,
                                ic[0] + (ic[2] - w2) / 2, ic[1] + (ic[3] - h2) / 2, pct / 100.0f);
    }

    Credits_window.draw();
    bool held = false;
    for (int i = 0; i < 4; i++) {
        held = held || Credits_buttons[i][res].button.button_down();
    }
    // Marks this screen's tab as the chosen one, except while one of the four tabs is held down.
    // It comes after the window's own drawing so that it lies on top.
    if (!held) {
        Credits_buttons[3][res].button.draw_forced(2);
    }

    const int *tc = Credits_text_coords[res];
    gr_screen.gf_set_clip(tc[0], tc[1], tc[2], tc[3], true);
    gr_set_font(0);
    gr_set_color(105, 105, 105);
    if (Credits_text) {
        gr_screen.gf_string(0x8000, (int)lroundf(Credits_text_pos), Credits_text, true);
    }
    gr_screen.gf_reset_clip();

    // The screen keeps its own frame clock: the game clock advances with it.
    const int now = timer_milliseconds();
    Credits_frame_time_ms = now - Credits_last_time_ms;
    Credits_last_time_ms = now;
    const float seconds = (float)Credits_frame_time_ms / 1000.0f;
    timestamp_advance(seconds);

    Credits_text_pos -= seconds * (key_down_state[KEY_LSHIFT] ? CREDITS_FAST_SCROLL_RATE : CREDITS_SCROLL_RATE);
    if (Credits_text_pos < Credits_text_limit) {
        Credits_text_pos = Credits_text_start;
    }

    Credits_fade_time += seconds;
    if (Credits_fade_time >= CREDITS_IMAGE_TIME) {
        // A stall can span several periods: 20 seconds shrink to 2, yet the show advances by one
        // picture, the one already loaded as next.
        while (Credits_fade_time >= CREDITS_IMAGE_TIME) {
            Credits_fade_time -= CREDITS_IMAGE_TIME;
        }
        Credits_image_index = next;
    }

    gr_flip();
}
