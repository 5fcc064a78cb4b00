/*
 * The ready room (mission simulator), the campaign room and the campaign flow.
 */
#ifndef MENUUI_READYROOM_H
#define MENUUI_READYROOM_H

#include "globalincs/pstypes.h"

// Opens the mission simulator (enter function of its state).
void sim_room_init();
// One frame of the mission simulator; frametime in seconds.
void sim_room_do_frame(float frametime);
// Closes the mission simulator (leave function of its state).
void sim_room_close();
// Set when the campaign room found no campaign and sent the player back to
// the main hall; cleared by every campaign_room_init.
extern ubyte Campaign_room_no_campaigns;
// Opens the campaign room (enter function of its state).
void campaign_room_init();
// One frame of the campaign room; frametime in seconds.
void campaign_room_do_frame(float frametime);
// Closes the campaign room (leave function of its state).
void campaign_room_close();
// Starts the campaign's next mission (or loop briefing) by posting its event: 0;
// -1 when it cannot, after saying why.
int readyroom_continue_campaign();

#endif
