/*
 * Per-player data slots: the pilot and squad images the machines of a
 * netgame exchange.
 */
#ifndef NETWORK_MULTI_DATA_H
#define NETWORK_MULTI_DATA_H

// Marks every slot free (a new multiplayer level).
void player_data_clear_all();
// Every network step: the once-a-second work of the slots.
void player_data_frame();

// The incoming-file decision for an announced file that is not a mission
// file: accepts it (the slot's folder and release) or refuses it.
void player_data_incoming_file(int slot);

#endif
