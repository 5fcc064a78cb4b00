/*
 * Per-player data slots: the pilot images and squad logos the machines of
 * a netgame exchange.
 *
 * Every client uploads its two images to the server; the server keeps a
 * table of the images it knows, each with the player it came from, and
 * passes every image on to each connected player that lacks it. Only the
 * server fills the table; a client offers its images and accepts or refuses
 * what the server sends. Received images land in "data/multidata" and are
 * only ever read through the bitmap manager's image readers; one that does
 * not have its expected size is not used.
 */
#ifndef NETWORK_MULTI_DATA_H
#define NETWORK_MULTI_DATA_H

// Pixel sizes of the two images; an image of another size is not used.
#define PLAYER_DATA_PILOT_W 160
#define PLAYER_DATA_PILOT_H 120
#define PLAYER_DATA_SQUAD_W 128
#define PLAYER_DATA_SQUAD_H 128

// Marks every slot free (a new multiplayer level).
void player_data_clear_all();
// A new player took the net-player index: every image is due to it again.
// An index outside 0..11 does nothing.
void player_data_reset_player(int net_player_index);
// The player at the index leaves: the images it owns are passed on no more.
// An index outside 0..11 does nothing.
void player_data_remove_owner(int net_player_index);
// Every network step: at most once a second, loads the squad logos of the
// connected players and, on the server, starts sending every known image to
// each connected player that has not been sent it yet.
void player_data_frame();
// The decision on a file another machine announced in the transfer slot
// (any file that is not a mission): accepts it into "data/multidata" or
// refuses it.
void player_data_incoming_file(int xfer_slot);
// Offers the local player's pilot image (160 x 120) and squad logo
// (128 x 128): the server registers them, a client uploads them to the
// server. An image that is missing or of another size is not offered.
void player_data_offer_own_images();

#endif
