// The pilot information popup: another pilot's statistics and images, in a
// modal loop over the darkened picture of the screen underneath while the
// current state's background work (the network step included) goes on.

#include "network/multiui.h"
#include "network/multi_pinfo_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_xfer.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

// The local option that takes other players' images, and the netgame option
// that lets the server pass them on.
const int LOCAL_ACCEPT_IMAGES = 0x1;
const int NETGAME_ALLOWS_IMAGES = 0x2;

// While the popup is up pilot images load at full size.
const int FULL_TEXTURE_DETAIL = 4;

const int SOUND_OPEN = 28;
const int SOUND_CLOSE = 29;
const int SOUND_REFUSED = 10;
const int SOUND_STEP = 18;

// The values index the rows of Buttons, so their order must match the order of the entries there.
enum {
    BUTTON_PREVIOUS = 0,
    BUTTON_NEXT,
    BUTTON_MEDALS,
    BUTTON_CLOSE,
    NUM_BUTTONS
};

const char *const BACKGROUNDS[2] = {"PilotInfo", "2_PilotInfo"};
const char *const MASKS[2] = {"PilotInfo-M", "2_PilotInfo-M"};

// The first index comes from pinfo_res. Only the close button carries a text position, which init
// uses for its caption.
ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("PIB_00", 617, 256, -1, -1, 0),
        ui_button_info("PIB_01", 617, 298, -1, -1, 1),
        ui_button_info("PIB_02", 172, 322, -1, -1, 2),
        ui_button_info("PIB_03", 219, 332, 217, 318, 3),
    },
    {
        ui_button_info("2_PIB_00", 988, 410, -1, -1, 0),
        ui_button_info("2_PIB_01", 988, 477, -1, -1, 1),
        ui_button_info("2_PIB_02", 276, 516, -1, -1, 2),
        ui_button_info("2_PIB_03", 350, 532, 348, 510, 3),
    },
};

// Image boxes: x, y, w, h.
const int PILOT_BOX[2][4] = {{22, 159, 160, 120}, {35, 254, 256, 192}};
const int SQUAD_BOX[2][4] = {{22, 299, 128, 128}, {35, 479, 205, 205}};

const int LABEL_X[2] = {215, 335};
const int VALUE_X[2] = {460, 650};
const int CALLSIGN_Y[2] = {163, 261};

// The statistic lines in drawing order, each below the callsign line.
const struct {
    const char *label;
    int id;
    // Offset added to CALLSIGN_Y: the rank line is drawn at 163 + 15 = 178 in the first layout and
    // at 261 + 15 = 276 in the second.
    int dy;
} LINES[PILOT_INFO_NUM_STATS] = {
    {"Rank", 1007, 15},
    {"Missions Flown", 1008, 35},
    {"Flight Time", 1009, 45},
    {"Last Flown", 1010, 55},
    {"Total Kills", 115, 75},
    {"Primary Shots Fired", 1012, 95},
    {"Primary Hit %", 1013, 105},
    {"Secondary Shots Fired", 1014, 125},
    {"Secondary Hit %", 1015, 135},
};

// One of the shown player's two images.
struct shown_image {
    // Bitmap slot owned by this record, -1 none; release_image gives it back.
    int handle = -1;
    char name[MAX_FILENAME_LEN] = {};
    // Loaded once at another size than the box expects: not tried again.
    int invalid = 0;
};

// Set from the end of init until close_all. It refuses a second opening while the modal loop runs,
// and the close and player-removed calls do nothing without it.
int Pilot_info_active = 0;
// Asks the running loops to end. Setting it frees nothing: close_all does that once loop has
// returned.
int Pilot_info_done = 0;
int Pilot_info_failed = 0;
// Points into net_players, since neighbour derives an index from it by subtracting the start of
// the array.
net_player *Pilot_info_player = nullptr;
int Pilot_info_saved_screen = -1;
int Pilot_info_background = -1;
int Pilot_info_saved_texture_detail = 0;
// The texture detail was raised by this opening and is owed back.
int Pilot_info_detail_raised = 0;
shown_image Pilot_info_pilot_image;
shown_image Pilot_info_squad_image;
char Pilot_info_labels[PILOT_INFO_NUM_STATS][PILOT_INFO_TEXT_LEN];
char Pilot_info_values[PILOT_INFO_NUM_STATS][PILOT_INFO_TEXT_LEN];
UI_WINDOW Pilot_info_window;
tint Pilot_info_tint;

// Every resolution other than GR_1024 falls back to GR_640, so the result can index the two-entry
// layout tables.
int pinfo_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

bool images_wanted()
{
    return local_net_player && (local_net_player->local_options.flags & LOCAL_ACCEPT_IMAGES) &&
           (netgame.options.flags & NETGAME_ALLOWS_IMAGES);
}

// A participant that may be shown: connected and not a standalone server.
bool listed(const net_player &np)
{
    if (!(np.flags & NPF_CONNECTED) || !np.pilot) {
        return false;
    }
    return !multi_is_standalone_entry(np);
}

// Resets the whole record, so the name and the invalid mark go too and the next participant's
// image starts with a fresh attempt.
void release_image(shown_image &img)
{
    if (img.handle >= 0) {
        bm_release(img.handle);
    }
    img = shown_image();
}

// The image's name with the extension a transferred image carries.
void transfer_name(const char *name, char *out, size_t size)
{
    // The extension test ignores case: "wing.PCX" is copied unchanged, while "wing" becomes
    // "wing.pcx".
    const size_t len = strlen(name);
    if (len >= 4 && strcasecmp(name + len - 4, ".pcx") == 0) {
        snprintf(out, size, "%s", name);
    } else {
        snprintf(out, size, "%s.pcx", name);
    }
}

bool transfer_under_way(const char *name)
{
    // The four extra bytes hold an appended ".pcx"; the terminator is already counted in
    // MAX_FILENAME_LEN.
    char file[MAX_FILENAME_LEN + 4];
    transfer_name(name, file, sizeof(file));
    // The transfer may be listed with or without the extension, so both spellings are looked up.
    return xfer_find_by_name(file) >= 0 || xfer_find_by_name(name) >= 0;
}

// Another player's image is shown only once the file transfer has put it in
// the multiplayer data folder; the local pilot's own are his to show.
bool image_available(const char *name)
{
    // The local pilot is recognised either by the participant entry or by the pilot record it
    // points to.
    if (Pilot_info_player == local_net_player || (Pilot_info_player && Pilot_info_player->pilot == Player)) {
        return true;
    }
    // Tested before the folder, so a file that is still arriving is not loaded even if it already
    // exists there.
    if (transfer_under_way(name)) {
        return false;
    }
    char file[MAX_FILENAME_LEN + 4];
    transfer_name(name, file, sizeof(file));
    return cf_exists(file, CF_TYPE_MULTI_CACHE) != 0;
}

// Loads the image into a slot of its own; one of another size than w x h is
// released and marked invalid.
void load_image(shown_image &img, int w, int h)
{
    // These early exits let loop call this on every pass: a loaded, invalid or unnamed image costs
    // nothing more, and one that has not arrived yet is simply tried again later.
    if (img.handle >= 0 || img.invalid || !img.name[0] || !image_available(img.name)) {
        return;
    }
    const int handle = bm_load_duplicate(img.name);
    // A failed load does not set the invalid mark, unlike a wrong size, so a later pass may try
    // again.
    if (handle < 0) {
        return;
    }
    int bw = 0;
    int bh = 0;
    bm_get_info(handle, &bw, &bh);
    if (bw != w || bh != h) {
        bm_release(handle);
        img.invalid = 1;
        return;
    }
    img.handle = handle;
}

void load_pilot_image()
{
    load_image(Pilot_info_pilot_image, PLAYER_DATA_PILOT_W, PLAYER_DATA_PILOT_H);
}

void load_squad_image()
{
    load_image(Pilot_info_squad_image, PLAYER_DATA_SQUAD_W, PLAYER_DATA_SQUAD_H);
}

// Clears the old texts first, so a participant without a pilot record shows blanks and not the
// figures of the one shown before.
void build_values()
{
    for (char *v : Pilot_info_values) {
        v[0] = '\0';
    }
    const player *pl = Pilot_info_player ? Pilot_info_player->pilot : nullptr;
    if (!pl) {
        return;
    }
    pilot_info_format_stats(&pl->stats, Pilot_info_values);
}

// Switches the popup to another participant. The old images are released before the new names are
// copied in, and the statistics are formatted once here, so later changes to the record appear
// only when the participant is shown again.
void show(net_player *np)
{
    Pilot_info_player = np;
    release_image(Pilot_info_pilot_image);
    release_image(Pilot_info_squad_image);
    const player *pl = np ? np->pilot : nullptr;
    if (pl && pl->pilot_image[0]) {
        SAFE_STRCPY(Pilot_info_pilot_image.name, pl->pilot_image);
        // This first attempt does not ask images_wanted; only the repeated attempts in loop do.
        // The local pilot's own images can therefore appear with the image options off.
        load_pilot_image();
    }
    if (pl && pl->squad_image[0]) {
        SAFE_STRCPY(Pilot_info_squad_image.name, pl->squad_image);
        load_squad_image();
    }
    build_values();
}

// The nearest listed participant from the shown one in the direction (-1
// lower, +1 higher), skipping skip; null when there is none.
net_player *neighbour(int direction, const net_player *skip)
{
    if (!Pilot_info_player) {
        return nullptr;
    }
    // The search does not wrap around: from entry 3 with direction -1 it looks at 2, 1 and 0, then
    // gives up.
    const int from = (int)(Pilot_info_player - net_players);
    for (int i = from + direction; i >= 0 && i < MAX_NET_PLAYERS; i += direction) {
        if (&net_players[i] != skip && listed(net_players[i])) {
            return &net_players[i];
        }
    }
    return nullptr;
}

void step(int direction)
{
    // With nobody further in that direction the popup stays on the current participant and only
    // the refusal sound is played.
    net_player *next = neighbour(direction, nullptr);
    if (!next) {
        gamesnd_play_interface_sound(SOUND_REFUSED);
        return;
    }
    gamesnd_play_interface_sound(SOUND_STEP);
    show(next);
}

// Keeps the state under the popup running. This work can call back into the popup's close and
// player-removed functions, so callers test Pilot_info_done again afterwards.
void background_work()
{
    game_set_frametime(-1);
    game_state_background_frame(gameseq_get_state(), 0);
}

// A second modal loop inside the popup's own. It ends when the medal screen finishes or when the
// popup is told to close, and both ways pass through medal_screen_close.
void run_medals()
{
    if (!Pilot_info_player || !Pilot_info_player->pilot) {
        return;
    }
    gamesnd_play_interface_sound(SOUND_STEP);
    medal_screen_init(Pilot_info_player->pilot, 1);
    while (!Pilot_info_done) {
        os_poll();
        background_work();
        // The flag is tested first, so no further medal frame is run after the background work has
        // closed the popup.
        if (Pilot_info_done || !medal_screen_do_frame()) {
            break;
        }
    }
    medal_screen_close();
}

// Acquires what the popup needs and may stop halfway with Pilot_info_failed set. The caller runs
// close_all in either case, which releases only what was obtained.
void init(net_player *np)
{
    Pilot_info_done = 0;
    Pilot_info_failed = 0;

    // A renderer that cannot save the screen yields -1 and so counts as a failed opening, because
    // every frame is drawn over that picture.
    Pilot_info_saved_screen = gr_screen.gf_save_screen ? gr_screen.gf_save_screen() : -1;
    if (Pilot_info_saved_screen < 0) {
        Pilot_info_failed = 1;
        return;
    }

    const int res = pinfo_res();
    Pilot_info_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Pilot_info_window.set_mask_bmap(MASKS[res]);
    Pilot_info_background = bm_load(BACKGROUNDS[res]);
    if (Pilot_info_background < 0) {
        Pilot_info_failed = 1;
        return;
    }

    // Must come before show, which loads the images that are to have full detail.
    Pilot_info_saved_texture_detail = Detail.effects_detail;
    Detail.effects_detail = FULL_TEXTURE_DETAIL;
    Pilot_info_detail_raised = 1;

    show(np);

    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Pilot_info_window, &b);
    }
    const ui_button_info &close = Buttons[res][BUTTON_CLOSE];
    Pilot_info_window.add_xstr(XSTR("Close", 428), 428, close.text_x, close.text_y, &Buttons[res][BUTTON_CLOSE].button,
                               UI_XSTR_COLOR_PINK, -1);

    for (int i = 0; i < PILOT_INFO_NUM_STATS; i++) {
        SAFE_STRCPY(Pilot_info_labels[i], XSTR(LINES[i].label, LINES[i].id));
    }
    gr_create_tint(&Pilot_info_tint, 0.0f, 0.0f, 0.0f, 168.0f);
}

void draw_centred_text(const int *box, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_set_color_record(&alpha_color_silver);
    // Centred horizontally only, at the top of the box: a text 60 wide in the box at x 22 with
    // width 160 starts at 22 + (160 - 60) / 2 = 72.
    gr_printf(box[0] + (box[2] - w) / 2, box[1], "%s", text);
}

void draw_image_box(const shown_image &img, const int *box)
{
    if (img.handle >= 0) {
        int w = 0;
        int h = 0;
        bm_get_info(img.handle, &w, &h);
        if (gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(img.handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            // The image keeps its own size and is centred both ways. One of 160 by 120 in the 256
            // by 192 box at 35, 254 lands at 35 + 48 = 83 and 254 + 36 = 290.
            gr_draw_bitmap(box[0] + (box[2] - w) / 2, box[1] + (box[3] - h) / 2, true);
        }
        return;
    }
    // An image marked invalid is reported as if it had no name, so the box does not go on saying
    // that it is waiting.
    draw_centred_text(box, pilot_info_image_box_text(img.name[0] && !img.invalid, transfer_under_way(img.name),
                                                     images_wanted()));
}

void draw_stats()
{
    const int res = pinfo_res();
    const int y = CALLSIGN_Y[res];
    gr_set_color_record(&alpha_color_bright_blue);
    if (Pilot_info_player && Pilot_info_player->pilot) {
        gr_printf(LABEL_X[res], y, "%s", Pilot_info_player->pilot->callsign);
    }
    gr_printf(VALUE_X[res], y, "%s", XSTR("All Time Stats", 128));
    gr_set_color_record(&alpha_color_silver);
    for (int i = 0; i < PILOT_INFO_NUM_STATS; i++) {
        gr_printf(LABEL_X[res], y + LINES[i].dy, "%s", Pilot_info_labels[i]);
        gr_printf(VALUE_X[res], y + LINES[i].dy, "%s", Pilot_info_values[i]);
    }
}

// Drawn back to front: the picture, the tint, the popup's background, then the contents and the
// buttons.
void draw()
{
    const int res = pinfo_res();
    if (gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    // Restored on every frame, because the tint is laid over it each time and would otherwise
    // darken the picture further and further.
    gr_screen.gf_restore_screen(Pilot_info_saved_screen);
    gr_set_tint(&Pilot_info_tint);
    gr_draw_tint_rect(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, true);
    if (gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Pilot_info_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    draw_image_box(Pilot_info_pilot_image, PILOT_BOX[res]);
    draw_image_box(Pilot_info_squad_image, SQUAD_BOX[res]);
    draw_stats();
    Pilot_info_window.draw();
    gr_flip();
}

void check_buttons()
{
    const int res = pinfo_res();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (!Buttons[res][i].button.pressed()) {
            continue;
        }
        switch (i) {
        case BUTTON_PREVIOUS: step(-1); break;
        case BUTTON_NEXT: step(1); break;
        case BUTTON_MEDALS: run_medals(); break;
        case BUTTON_CLOSE: Pilot_info_done = 1; break;
        default: break;
        }
        // Leaves the for loop, not the switch, so at most one button is acted on per pass.
        break;
    }
}

void loop()
{
    if (Pilot_info_failed) {
        return;
    }
    while (!Pilot_info_done) {
        os_poll();
        // A transfer may finish while the popup is open, so the images are retried on each pass
        // until they are loaded or found invalid.
        if (images_wanted()) {
            load_pilot_image();
            load_squad_image();
        }
        // The debug bit is removed so that Esc closes the popup with or without it.
        const int key = Pilot_info_window.process() & ~KEY_DEBUGGED_BIT;
        if (key == KEY_ESC) {
            Pilot_info_done = 1;
        }
        check_buttons();
        background_work();
        // The background work may have closed the popup or taken the shown
        // participant away.
        if (Pilot_info_done) {
            break;
        }
        draw();
    }
}

// Also runs after a failed init, so handles are tested before release and set back to -1, leaving
// the next opening a fresh start.
void close_all()
{
    if (Pilot_info_background >= 0) {
        bm_release(Pilot_info_background);
        Pilot_info_background = -1;
    }
    if (Pilot_info_saved_screen >= 0) {
        gr_screen.gf_free_screen(Pilot_info_saved_screen);
        Pilot_info_saved_screen = -1;
    }
    release_image(Pilot_info_pilot_image);
    release_image(Pilot_info_squad_image);
    for (char *l : Pilot_info_labels) {
        l[0] = '\0';
    }
    Pilot_info_player = nullptr;
    Pilot_info_active = 0;
    Pilot_info_window.destroy();
    // If init failed before raising the detail, the saved value is not from this opening and must
    // not be written back.
    if (Pilot_info_detail_raised) {
        Detail.effects_detail = Pilot_info_saved_texture_detail;
        Pilot_info_detail_raised = 0;
    }
}

}  // namespace

void pilot_info_format_stats(const scoring_record *stats, char (*values)[PILOT_INFO_TEXT_LEN])
{
    // Every text is emptied first, so a null record or an unknown rank leaves a blank and not old
    // text.
    for (int i = 0; i < PILOT_INFO_NUM_STATS; i++) {
        values[i][0] = '\0';
    }
    if (!stats) {
        return;
    }
    // The rank comes from another machine's record: only a rank of the table
    // has a name.
    if (stats->rank >= 0 && stats->rank < Num_ranks) {
        snprintf(values[PILOT_INFO_RANK], PILOT_INFO_TEXT_LEN, "%s", Ranks[stats->rank].name);
    }
    snprintf(values[PILOT_INFO_MISSIONS], PILOT_INFO_TEXT_LEN, "%d", stats->missions_flown);
    game_format_seconds(stats->flight_time, values[PILOT_INFO_FLIGHT_TIME], PILOT_INFO_TEXT_LEN);
    pilot_info_format_last_flown(stats->last_flown, values[PILOT_INFO_LAST_FLOWN], PILOT_INFO_TEXT_LEN);
    snprintf(values[PILOT_INFO_KILLS], PILOT_INFO_TEXT_LEN, "%d", stats->kill_count);
    snprintf(values[PILOT_INFO_PRIMARY_SHOTS], PILOT_INFO_TEXT_LEN, "%u", stats->primary_shots_fired);
    snprintf(values[PILOT_INFO_PRIMARY_HIT], PILOT_INFO_TEXT_LEN, "%d%%",
             pilot_info_hit_percent(stats->primary_shots_hit, stats->primary_shots_fired));
    snprintf(values[PILOT_INFO_SECONDARY_SHOTS], PILOT_INFO_TEXT_LEN, "%u", stats->secondary_shots_fired);
    snprintf(values[PILOT_INFO_SECONDARY_HIT], PILOT_INFO_TEXT_LEN, "%d%%",
             pilot_info_hit_percent(stats->secondary_shots_hit, stats->secondary_shots_fired));
}

// The result is rounded down: 2 hits of 3 shots give 200 / 3 = 66. It is not capped, so more hits
// than shots give over 100.
int pilot_info_hit_percent(uint hits, uint shots)
{
    // Without this test a pilot who never fired would cause a division by zero.
    if (shots == 0) {
        return 0;
    }
    // In 64 bits: a hundred times a large hit count does not fit 32.
    return (int)(((unsigned long long)hits * 100ULL) / shots);
}

// Zero stands for never flown. Other values are seconds since 1970, shown in UTC: 86400 gives
// "01/02/70 00:00".
void pilot_info_format_last_flown(int32_t last_flown, char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    out[0] = '\0';
    if (last_flown == 0) {
        snprintf(out, (size_t)size, "%s", XSTR("No missions flown", 693));
        return;
    }
    const time_t t = (time_t)last_flown;
    struct tm when;
    if (!gmtime_r(&t, &when)) {
        return;
    }
    // A return of 0 means the text did not fit, and the buffer's contents are then unspecified, so
    // it is emptied again.
    if (strftime(out, (size_t)size, "%m/%d/%y %H:%M", &when) == 0) {
        out[0] = '\0';
    }
}

// The tests go in order of precedence: a missing name wins over a transfer, and a transfer wins
// over the options, which only choose between waiting and no image.
const char *pilot_info_image_box_text(int has_name, int transferring, int images_wanted)
{
    if (!has_name) {
        return XSTR("No/Invalid Image", 1053);
    }
    if (transferring) {
        return XSTR("Image Transferring", 691);
    }
    return images_wanted ? XSTR("Waiting", 690) : XSTR("No Image", 692);
}

// Opens the popup and returns only when it has been closed. An index out of range, an unconnected
// entry, one without a pilot record or an already open popup is ignored without a sound.
void pilot_info_popup_frame(int net_player_index)
{
    if (Pilot_info_active || net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS) {
        return;
    }
    net_player *np = &net_players[net_player_index];
    if (!(np->flags & NPF_CONNECTED) || !np->pilot) {
        return;
    }
    gamesnd_play_interface_sound(SOUND_OPEN);
    init(np);
    // Set even if init failed: loop then returns at once and close_all clears it again.
    Pilot_info_active = 1;
    loop();
    close_all();
    gamesnd_play_interface_sound(SOUND_CLOSE);
}

int pilot_info_popup_active()
{
    return Pilot_info_active;
}

// Can be called from the background work inside the loop, so it only raises the flag; the popup's
// window and bitmaps stay valid until the loop has ended.
void pilot_info_popup_close()
{
    if (Pilot_info_active) {
        Pilot_info_done = 1;
    }
}

// Keeps the popup off a participant who is leaving. With 2, 4 and 6 listed and 4 removed it moves
// to 2; with only 4 and 6 it moves to 6; with nobody else it closes.
void pilot_info_popup_player_removed(const net_player *pl)
{
    if (!Pilot_info_active || !pl || pl != Pilot_info_player) {
        return;
    }
    // The leaving entry is passed as the one to skip; the lower side is searched first.
    net_player *other = neighbour(-1, pl);
    if (!other) {
        other = neighbour(1, pl);
    }
    if (!other) {
        Pilot_info_done = 1;
        return;
    }
    show(other);
}
