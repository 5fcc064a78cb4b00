// The pieces every multiplayer screen shares: the common text area, the
// notify line, the voice icon, the shared icons and the palette.

#include "network/multiui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi_voice.h"
#include "parse/textutil.h"

#include <cstring>

// Longest text the area keeps, without its terminator. A text that would go past it is refused
// whole, never cut.
#define COMMON_TEXT_MAX 2000
// Wrapped lines past the twentieth are dropped, so scrolling cannot reach them.
#define COMMON_TEXT_LINES 20
#define COMMON_TEXT_LINE_LEN 99
#define NOTIFY_MS 3500

// Text area (x, y, w, h) and lines shown per base resolution.
static const int TEXT_AREA[2][4] = {{29, 396, 393, 76}, {47, 634, 630, 122}};
static const int TEXT_SHOWN[2] = {8, 12};

namespace {
// The text stays unwrapped in text; lines is derived from it and rebuilt after each change. A
// first_line of -1 means no text has been set yet, and a notify_stamp of -1 means no notify line
// is showing.
struct common_state {
    char text[COMMON_TEXT_MAX + 1] = {};
    char lines[COMMON_TEXT_LINES][COMMON_TEXT_LINE_LEN + 1] = {};
    int line_count = 0;
    int first_line = -1;
    char notify[256] = {};
    int notify_stamp = -1;
    int palette = -1;
};
common_state C;
}  // namespace

int Multi_common_icons[MULTI_NUM_COMMON_ICONS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Same order as Multi_common_icons: the voice icon takes entries 0 and 1, the dots, by number.
static const char *const COMMON_ICON_NAMES[MULTI_NUM_COMMON_ICONS] = {
    "DotRed",  "DotGreen", "OvalGreen",  "OvalGreen01",   "OvalRed",   "OvalRed01",
    "mp_coop", "mp_teams", "mp_furball", "icon-brontell", "icon-valid"};

void multi_common_load_icons()
{
    if (Cmdline_standalone) {
        return;
    }
    for (int i = 0; i < MULTI_NUM_COMMON_ICONS; i++) {
        Multi_common_icons[i] = -1;
        Multi_common_icons[i] = bm_load(COMMON_ICON_NAMES[i]);
    }
}

void multi_common_unload_icons()
{
    if (Cmdline_standalone) {
        return;
    }
    // Taken by reference so that the -1 lands in the table: a second unload then releases nothing,
    // and drawing code skips the icon.
    for (int &handle : Multi_common_icons) {
        if (handle >= 0) {
            bm_release(handle);
        }
        handle = -1;
    }
}

static int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// Wraps the kept text into the area's lines again; the first shown line
// goes back to the top, or to the end with scroll set.
static void wrap_text(int scroll)
{
    const int res = res_index();
    int lengths[COMMON_TEXT_LINES];
    const char *starts[COMMON_TEXT_LINES];
    // The starts point into the kept text and are not terminated per line, so each line is copied
    // out by its length below.
    const int count = split_text_into_lines(static_cast<const char *>(C.text), TEXT_AREA[res][2], lengths, starts,
                                            COMMON_TEXT_LINES, '$');
    C.line_count = 0;
    for (int i = 0; i < count && i < COMMON_TEXT_LINES; i++) {
        // Cuts a line to its 99 character slot; a negative length gives an empty line.
        const int len = lengths[i] < COMMON_TEXT_LINE_LEN ? lengths[i] : COMMON_TEXT_LINE_LEN;
        std::memcpy(C.lines[i], starts[i], static_cast<size_t>(len > 0 ? len : 0));
        C.lines[i][len > 0 ? len : 0] = '\0';
        drop_leading_white_space(C.lines[i]);
        C.line_count++;
    }
    C.first_line = 0;
    if (scroll && C.line_count > TEXT_SHOWN[res]) {
        C.first_line = C.line_count - TEXT_SHOWN[res];
    }
}

// A null or too long text leaves the old text and the view as they were.
void multi_common_set_text(const char *text, int scroll)
{
    if (!text || std::strlen(text) > COMMON_TEXT_MAX) {
        return;
    }
    std::strcpy(C.text, text);
    wrap_text(scroll);
}

void multi_common_add_text(const char *text, int scroll)
{
    // The sum is checked before appending: 1990 characters kept and 10 added just fit, 11 are
    // refused.
    if (!text || std::strlen(C.text) + std::strlen(text) > COMMON_TEXT_MAX) {
        return;
    }
    std::strcat(C.text, text);
    wrap_text(scroll);
}

void multi_common_render_text()
{
    if (!gr_screen.gf_string || C.first_line < 0) {
        return;
    }
    const int res = res_index();
    const int *area = TEXT_AREA[res];
    gr_set_color_record(&alpha_color_silver);
    const int height = gr_get_font_height();
    for (int i = 0; i < TEXT_SHOWN[res] && C.first_line + i < C.line_count; i++) {
        gr_screen.gf_string(area[0], area[1] + i * height, C.lines[C.first_line + i], true);
    }
    // With 12 lines and 8 shown, the hint stays until first_line is 4, which is also where
    // scrolling down stops.
    if (C.line_count - C.first_line > TEXT_SHOWN[res]) {
        gr_set_color_record(&alpha_color_bright_red);
        gr_screen.gf_string(area[0], area[1] + area[3] - 5, XSTR("more", 755), true);
    }
}

// The refusal sound is held back while the left mouse button is down.
static void refuse_scroll()
{
    if (!mouse_down(MOUSE_LEFT_BUTTON)) {
        gamesnd_play_interface_sound(10);
    }
}

void multi_common_scroll_up()
{
    if (C.first_line > 0) {
        C.first_line--;
        gamesnd_play_interface_sound(9);
    } else {
        if (C.first_line < 0) {
            C.first_line = 0;
        }
        refuse_scroll();
    }
}

void multi_common_scroll_down()
{
    const int shown = TEXT_SHOWN[res_index()];
    const int next = (C.first_line < 0 ? 0 : C.first_line) + 1;
    // Moves only if the view would still be full. With 12 lines and 8 shown, going from 3 to 4
    // leaves 8 and is taken; going to 5 leaves 7 and is refused.
    if (C.line_count - next >= shown) {
        C.first_line = next;
        gamesnd_play_interface_sound(9);
    } else {
        refuse_scroll();
    }
}

void multi_common_notify(const char *text)
{
    if (!text) {
        return;
    }
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand. Longer texts are cut to 255 characters.
    std::strncpy(C.notify, text, sizeof(C.notify) - 1);
    C.notify[sizeof(C.notify) - 1] = '\0';
    // A new text replaces the one showing and starts the full time again.
    C.notify_stamp = timestamp(NOTIFY_MS);
}

void multi_common_notify_clear()
{
    C.notify_stamp = -1;
}

void multi_common_render_notify()
{
    if (C.notify_stamp == -1) {
        return;
    }
    // A clock set back (a new level's) ends the line too.
    if (timestamp_passed(C.notify_stamp) || timestamp_until(C.notify_stamp) > NOTIFY_MS) {
        C.notify_stamp = -1;
        return;
    }
    const int res = res_index();
    int y = -1;
    // The height depends on the screen. In other states nothing is drawn, but the stamp keeps
    // running, so the line may expire unseen.
    switch (gameseq_get_state()) {
    case GS_STATE_MULTI_JOIN_GAME:
        y = res ? 605 : 375;
        break;
    case GS_STATE_MULTI_HOST_SETUP:
    case GS_STATE_MULTI_CLIENT_SETUP:
    case GS_STATE_MULTI_START_GAME:
        y = res ? 610 : 380;
        break;
    default:
        return;
    }
    if (!gr_screen.gf_string) {
        return;
    }
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, C.notify);
    gr_set_color_record(&alpha_color_silver);
    // Centred across the screen: a text 200 wide on a width of 640 starts at 220.
    gr_screen.gf_string((gr_screen.max_w_unscaled - w) / 2, y, C.notify, true);
}

void multi_common_load_palette()
{
    // Loads only while no handle is held, so each screen can call this on opening without loading
    // it twice.
    if (C.palette == -1) {
        C.palette = bm_load("InterfacePalette");
    }
}

void multi_common_unload_palette()
{
    if (C.palette >= 0) {
        bm_release(C.palette);
    }
    C.palette = -1;
}

void multi_common_render_voice_icon()
{
    const int status = multi_voice_status();
    // Any other status, or an icon that is not loaded, gives -1 and draws nothing.
    const int icon = status == 1 ? Multi_common_icons[0] : status == 2 ? Multi_common_icons[1] : -1;
    if (icon < 0 || !gr_screen.gf_set_bitmap) {
        return;
    }
    gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(0, 0, true);
}

void multi_play_join_sound(net_player *pl)
{
    (void)pl;
    gamesnd_play_interface_sound(2);
}

void multi_play_new_player_sound(net_player *pl)
{
    (void)pl;
    gamesnd_play_interface_sound(2);
}

// Picks the background by game state; a state without a case here gives -1, as does the client
// setup screen while it is not up.
int multi_screen_background()
{
    switch (gameseq_get_state()) {
    case GS_STATE_MULTI_JOIN_GAME:
        return multi_join_game_background();
    case GS_STATE_MULTI_HOST_SETUP:
        return multi_create_game_background();
    case GS_STATE_MULTI_CLIENT_SETUP:
        return multi_client_setup_background();
    case GS_STATE_MULTI_START_GAME:
        return multi_start_game_background();
    case GS_STATE_MULTI_HOST_OPTIONS:
        return multi_host_options_background();
    default:
        return -1;
    }
}
