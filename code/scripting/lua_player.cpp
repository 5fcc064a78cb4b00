// The player handle: readers of one pilot record of Players (not
// necessarily the current player's).

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "playerman/player.h"

extern "C" {
#include <lua.h>
}

namespace {

// The record a player handle names; null for an index outside the table,
// which the Base library never hands out but a handle's bytes could hold.
player *handle_player(lua_State *L)
{
    int index = -1;
    if (!lua_get_args(L, "o", lua_object_data{Lua_type_player, &index, (int)sizeof(index)})) {
        return nullptr;
    }
    if (index < 0 || index >= MAX_PLAYERS) {
        return nullptr;
    }
    return &Players[index];
}

int pl_get_name(lua_State *L)
{
    player *p = handle_player(L);
    return p ? lua_set_args(L, "s", p->callsign) : 0;
}

int pl_get_campaign_name(lua_State *L)
{
    player *p = handle_player(L);
    return p ? lua_set_args(L, "s", p->campaign_file) : 0;
}

int pl_get_image(lua_State *L)
{
    player *p = handle_player(L);
    return p ? lua_set_args(L, "s", p->pilot_image) : 0;
}

int pl_get_main_hall(lua_State *L)
{
    player *p = handle_player(L);
    return p ? lua_set_args(L, "i", (int)p->main_hall) : 0;
}

int pl_get_squadron_name(lua_State *L)
{
    player *p = handle_player(L);
    return p ? lua_set_args(L, "s", p->squad_name) : 0;
}

}  // namespace

void lua_register_player_members()
{
    const lua_func_hh functions[] = {
        {"getName", pl_get_name, nullptr, "Player name (string)", "Gets current player name"},
        {"getCampaignName", pl_get_campaign_name, nullptr, "Campaign name (string)", "Gets current player campaign"},
        {"getImage", pl_get_image, nullptr, "Player image (string)", "Gets current player image"},
        {"getMainHall", pl_get_main_hall, nullptr, "Main hall number", "Gets player's main hall number"},
        {"getSquadronName", pl_get_squadron_name, nullptr, "Squad name (string)", "Gets current player squad name"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_player, f);
    }
}
