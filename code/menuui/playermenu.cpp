// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/playermenu.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "io/key.h"

int Player_select_mode = 0;

void player_select_init()
{
    ENGINE_STUB();
}

void player_select_do_frame()
{
    ENGINE_STUB();
    // Until the screen is built, keys still reach the game's own handling
    // (the screenshot key among them) and Escape leaves the program, as it
    // does on the finished screen.
    if (game_poll() == KEY_ESC) {
        gameseq_post_event(GS_EVENT_QUIT_GAME);
    }
}

void player_select_close()
{
    ENGINE_STUB();
}

int player_select_last_pilot()
{
    ENGINE_STUB();
    return 0;
}

void player_tips_init()
{
    ENGINE_STUB();
}

void player_tips_close()
{
    ENGINE_STUB();
}
