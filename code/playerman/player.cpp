/*
 * Holds the player records and gives the localized text code the local player's callsign and rank
 * name. Its callback is registered during static initialization and answers false until
 * player_init points Player at record 0.
 */
#include "playerman/player.h"

#include "graphics/font.h"
#include "localization/localize.h"
#include "stats/scoring.h"

#include <cstring>

player Players[MAX_PLAYERS];
player *Player = nullptr;
int Player_num = 0;

// The words of localized text that name the player: its callsign and rank,
// asked from program start (tables are read before any player exists).
static bool player_localize_words(const char **callsign, const char **rank_name)
{
    if (!Player) {
        return false;
    }
    *callsign = Player->callsign;
    // An out-of-range rank gives a null name, yet the call still returns true with the callsign.
    const int rank = Player->stats.rank;
    *rank_name = (rank >= 0 && rank < NUM_RANKS) ? Ranks[rank].name : nullptr;
    return true;
}

static const bool Player_words_installed = (lcl_set_player_words_source(player_localize_words), true);

void player_init()
{
    Player_num = 0;
    Player = &Players[0];
    // Or-ing keeps the record's other flag bits.
    Player->flags |= PLAYER_FLAG_IN_USE;
    Player->mission_failures = 0;
    Player->show_skip_popup = 1;
    // No loop playing yet.
    Player->repair_sound = -1;
    Player->scan_sound = -1;
}

int player_is_multi_pilot(const player *pl)
{
    return (pl && (pl->flags & PLAYER_FLAG_IS_MULTI)) ? 1 : 0;
}

void player_set_short_callsign(player *pl, int max_width)
{
    if (!pl) {
        return;
    }
    std::memcpy(pl->short_callsign, pl->callsign, sizeof(pl->short_callsign));
    // Both arrays hold 29 bytes, so a 28-character callsign loses its last character here, before
    // the pixel fit.
    pl->short_callsign[SHORT_CALLSIGN_LEN] = '\0';
    gr_set_font(0);
    gr_force_fit_string(pl->short_callsign, SHORT_CALLSIGN_LEN + 1, max_width);
    gr_get_string_size(&pl->short_callsign_width, nullptr, pl->short_callsign);
}

void player_callsign_possessive(const char *name, char *out)
{
    if (!name || !out) {
        return;
    }
    const size_t len = std::strlen(name);
    // The length test stops an empty name from reading name[-1]. Only lowercase counts: "James"
    // takes "'", "JAMES" takes "'s".
    const bool ends_in_s = len > 0 && name[len - 1] == 's';
    std::strcpy(out, name);
    std::strcat(out, ends_in_s ? XSTR("'", 45) : XSTR("'s", 46));
}
