#include "network/multi_data.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_data_internal.h"
#include "network/multi_log.h"
#include "network/multi_xfer.h"
#include "network/net_clock.h"
#include "playerman/player.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The local option that accepts images from the server, and the netgame
// option that lets the server take and pass on images.
#define PLAYER_DATA_LOCAL_ACCEPT_IMAGES 0x1
#define PLAYER_DATA_NETGAME_IMAGES 0x2

// Every image moves queued, one after another to each peer, and frees its
// transfer slot by itself.
#define PLAYER_DATA_XFER_FLAGS (XFER_QUEUED | XFER_AUTO_RELEASE)

player_data_slot player_data_slots[MAX_PLAYER_DATA_SLOTS];

// Calendar second of the last per-second step; 0 none yet.
static time_t Player_data_last_step = 0;

static bool player_data_images_allowed()
{
    return (netgame.options.flags & PLAYER_DATA_NETGAME_IMAGES) != 0;
}

static int player_data_free_slot()
{
    for (int i = 0; i < MAX_PLAYER_DATA_SLOTS; i++) {
        if (!player_data_slots[i].in_use) {
            return i;
        }
    }
    return -1;
}

// Fills a free slot with the image (a name that fits the slot) of the net
// player at owner_index.
static void player_data_fill_slot(int slot, const char *filename, int owner_index)
{
    player_data_slot &s = player_data_slots[slot];
    s = player_data_slot();
    snprintf(s.filename, sizeof(s.filename), "%s", filename);
    s.in_use = 1;
    s.owner = net_players[owner_index].player_id;
    s.player_state[owner_index] = PLAYER_DATA_SOURCE;
    multi_log_printf("player data: slot %d holds %s of player %d", slot, s.filename, (int)s.owner);
}

// Registers an image with a free slot when the netgame allows images.
static void player_data_register(const char *filename, int owner_index)
{
    const int slot = player_data_free_slot();
    if (slot >= 0 && player_data_images_allowed()) {
        player_data_fill_slot(slot, filename, owner_index);
    }
}

void player_data_clear_all()
{
    for (player_data_slot &s : player_data_slots) {
        s = player_data_slot();
    }
    // A new level runs its first step at once, whatever clock the last one
    // read.
    Player_data_last_step = 0;
}

void player_data_reset_player(int net_player_index)
{
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS) {
        return;
    }
    for (player_data_slot &s : player_data_slots) {
        s.player_state[net_player_index] = PLAYER_DATA_UNSENT;
    }
}

void player_data_remove_owner(int net_player_index)
{
    if (net_player_index < 0 || net_player_index >= MAX_NET_PLAYERS) {
        return;
    }
    const short id = net_players[net_player_index].player_id;
    for (player_data_slot &s : player_data_slots) {
        if (s.in_use && s.owner == id) {
            s = player_data_slot();
        }
    }
}

// True when the image named in the record loads as a bitmap of w x h
// pixels; the bitmap is released again at once.
static bool player_data_image_has_size(const char *filename, int w, int h)
{
    const int handle = bm_load(filename);
    if (handle < 0) {
        return false;
    }
    int bw = 0;
    int bh = 0;
    bm_get_info(handle, &bw, &bh);
    bm_release(handle);
    return bw == w && bh == h;
}

// Offers one image of the local player record: name is the record's field
// of name_size bytes.
static void player_data_offer_image(char *name, size_t name_size, int w, int h)
{
    if (!name[0] || !player_data_image_has_size(name, w, h)) {
        return;
    }
    const size_t len = strlen(name);
    if (len < 4 || strcasecmp(name + len - 4, ".pcx") != 0) {
        // A name the extension would not fit is not offered rather than cut.
        if (len + 4 >= name_size) {
            return;
        }
        strcat(name, ".pcx");
    }

    if (multi_is_server()) {
        const int local_index = (int)(local_net_player - net_players);
        player_data_register(name, local_index);
    } else if (local_net_player->reliable_socket != -1) {
        xfer_send_file(local_net_player->reliable_socket, name, CF_TYPE_ANY, PLAYER_DATA_XFER_FLAGS);
    }
}

void player_data_offer_own_images()
{
    // A standalone server flies no pilot of its own.
    if (!Player || !local_net_player || game_is_standalone()) {
        return;
    }
    player_data_offer_image(Player->pilot_image, sizeof(Player->pilot_image), PLAYER_DATA_PILOT_W,
                            PLAYER_DATA_PILOT_H);
    player_data_offer_image(Player->squad_image, sizeof(Player->squad_image), PLAYER_DATA_SQUAD_W,
                            PLAYER_DATA_SQUAD_H);
}

// Sets flag on the transfer unless it is set already: the slot's flags are
// toggled, and a second toggle would clear it.
static void player_data_xfer_set_flag(int xfer_slot, int flag)
{
    if (!(xfer_slot_toggle_flags(xfer_slot, 0) & flag)) {
        xfer_slot_toggle_flags(xfer_slot, flag);
    }
}

// Takes the transfer into "data/multidata", where it frees its slot once
// done.
static void player_data_accept(int xfer_slot)
{
    xfer_slot_set_path_type(xfer_slot, CF_TYPE_MULTI_CACHE);
    player_data_xfer_set_flag(xfer_slot, XFER_AUTO_RELEASE);
}

void player_data_incoming_file(int xfer_slot)
{
    const int sender = multi_player_index_by_socket(xfer_slot_socket(xfer_slot));
    const char *announced = xfer_slot_filename(xfer_slot);
    if (!announced || !announced[0] || strlen(announced) > PLAYER_DATA_NAME_CHARS) {
        player_data_xfer_set_flag(xfer_slot, XFER_REJECT);
        return;
    }
    // Received names are stored in lower case.
    char filename[PLAYER_DATA_NAME_CHARS + 1];
    snprintf(filename, sizeof(filename), "%s", announced);
    for (char *c = filename; *c; c++) {
        *c = (char)tolower((unsigned char)*c);
    }
    // Only pilot images and squad logos come this way: a name that merely
    // contains ".pcx" is no image.
    const size_t len = strlen(filename);
    if (len < 4 || strcmp(filename + len - 4, ".pcx") != 0) {
        player_data_xfer_set_flag(xfer_slot, XFER_REJECT);
        return;
    }

    const bool server = multi_is_server();
    if (cf_exists(filename, CF_TYPE_MULTI_CACHE)) {
        // The copy here is passed on as the sender's.
        player_data_xfer_set_flag(xfer_slot, XFER_REJECT);
        if (server && sender >= 0) {
            player_data_register(filename, sender);
        }
        return;
    }

    if (!server) {
        if (local_net_player && (local_net_player->local_options.flags & PLAYER_DATA_LOCAL_ACCEPT_IMAGES)) {
            player_data_accept(xfer_slot);
        } else {
            player_data_xfer_set_flag(xfer_slot, XFER_REJECT);
        }
        return;
    }

    const int slot = player_data_free_slot();
    if (sender < 0 || slot < 0 || !player_data_images_allowed()) {
        player_data_xfer_set_flag(xfer_slot, XFER_REJECT);
        return;
    }
    player_data_fill_slot(slot, filename, sender);
    player_data_accept(xfer_slot);
}

// Loads the squad logo of a player record that has none loaded; a logo
// that does not load at 128 x 128 pixels stays unused.
static void player_data_load_squad_logo(player *pl)
{
    const int handle = bm_load_duplicate(pl->squad_image);
    if (handle < 0) {
        return;
    }
    int w = 0;
    int h = 0;
    bm_get_info(handle, &w, &h);
    if (w != PLAYER_DATA_SQUAD_W || h != PLAYER_DATA_SQUAD_H) {
        bm_release(handle);
        return;
    }
    // Reads the pixels now rather than the first time the logo is drawn.
    if (!bm_lock(handle, 16, BMP_TEX_XPARENT)) {
        bm_release(handle);
        return;
    }
    bm_unlock(handle);
    pl->squad_bitmap = handle;
}

// A logo another path loaded (the join records the name another machine
// announced) is held to the same size; a handle that is no longer current
// counts as none.
static void player_data_drop_unusable_logo(player *pl)
{
    if (pl->squad_bitmap < 0) {
        return;
    }
    int w = 0;
    int h = 0;
    if (bm_get_info(pl->squad_bitmap, &w, &h) < 0) {
        pl->squad_bitmap = -1;
    } else if (w != PLAYER_DATA_SQUAD_W || h != PLAYER_DATA_SQUAD_H) {
        bm_release(pl->squad_bitmap);
        pl->squad_bitmap = -1;
    }
}

// The server's distribution: every image to every connected player that
// has not been sent it.
static void player_data_distribute()
{
    for (player_data_slot &s : player_data_slots) {
        // An image still on its way (the owner's upload, say) waits.
        if (!s.in_use || xfer_find_by_name(s.filename) != -1) {
            continue;
        }
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            const net_player &np = net_players[i];
            if (&np == local_net_player || !(np.flags & NPF_CONNECTED) || np.reliable_socket == -1 ||
                s.player_state[i] != PLAYER_DATA_UNSENT) {
                continue;
            }
            if (xfer_send_file(np.reliable_socket, s.filename, CF_TYPE_ANY, PLAYER_DATA_XFER_FLAGS) >= 0) {
                s.player_state[i] = PLAYER_DATA_SENT;
            }
        }
    }
}

void player_data_frame()
{
    // A clock set back must not stop the step for as long, so any change of
    // the second counts.
    const time_t now = net_clock_get()->calendar_seconds();
    if (now == Player_data_last_step) {
        return;
    }

    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || !np.pilot) {
            continue;
        }
        player_data_drop_unusable_logo(np.pilot);
        if (np.pilot->squad_image[0] && np.pilot->squad_bitmap < 0) {
            player_data_load_squad_logo(np.pilot);
        }
    }

    Player_data_last_step = now;

    if (multi_is_server()) {
        player_data_distribute();
    }
}
