// Module state behind hudsquadmsg.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDSQUADMSG_INTERNAL_H
#define HUD_HUDSQUADMSG_INTERNAL_H

#include "hud/hudsquadmsg.h"

#define SQUADMSG_MAX_MENU_ITEMS 50

struct squadmsg_menu_item {
    int instance;  // ship, wing, order bit or reinforcement index
    int active;
    char text[32];
};
extern squadmsg_menu_item Squadmsg_menu_items[SQUADMSG_MAX_MENU_ITEMS];
extern int Squadmsg_num_items;  // -1: built on the next frame
extern int Squadmsg_first_item;
extern int Squadmsg_mode;  // SQUADMSG_STATE_
extern int Squadmsg_shortcut_command;  // -1 none
// The ship, wing or SQUADMSG_ALL_FIGHTERS the menu's orders go to.
extern int Squadmsg_instance;

#endif
