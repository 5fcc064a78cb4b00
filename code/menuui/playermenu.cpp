// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/playermenu.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "io/key.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "parse/parselo.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/popup.h"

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

// --- New-user tips ---

char *Player_tips[MAX_PLAYER_TIPS];
int Num_player_tips = 0;
int Player_tips_shown = 0;

void player_tips_init()
{
    player_tips_close();
    lcl_externalization_open();
    try {
        read_file_text("tips.tbl", CF_TYPE_TABLES);
        reset_parse();
        while (!optional_string("#end") && Num_player_tips < MAX_PLAYER_TIPS) {
            required_string("+Tip:");
            char *tip = stuff_string_alloc(STUFF_NAME, nullptr, PLAYER_TIP_MAX_CHARS + 1);
            if (tip) {
                Player_tips[Num_player_tips++] = tip;
            }
        }
    } catch (const parse_abort_exception &abort) {
        Warning(PARSE_ABORT_MESSAGE, "tips.tbl", abort.code);
    }
    lcl_externalization_close();
}

void player_tips_close()
{
    for (char *&tip : Player_tips) {
        mem_free(tip);
        tip = nullptr;
    }
    Num_player_tips = 0;
}

void player_tips_popup()
{
    // Without a pilot the "don't show" answer could be kept nowhere, and
    // without tips there is nothing to show.
    if (!Player || !Player->show_tips || Player_tips_shown || Num_player_tips < 1) {
        return;
    }
    Player_tips_shown = 1;

    int tip = (int)rand_float_range(0.0f, (float)(Num_player_tips - 1));
    if (tip < 0 || tip >= Num_player_tips) {
        tip = 0;
    }
    for (;;) {
        const int choice = popup(POPUP_PLAIN_ICONS | POPUP_TITLE_WHITE | POPUP_TITLE, 3, XSTR("&Ok", 669),
                                 XSTR("&Next", 1444), XSTR("Don't show me this again", 1443),
                                 XSTR("NEW USER TIP\n\n%s", 1565), Player_tips[tip]);
        if (choice == 1) {
            tip = (tip + 1) % Num_player_tips;
            continue;
        }
        if (choice == 2) {
            Player->show_tips = 0;
            pilot_save_with_retry(Player);
        }
        return;
    }
}
