// Cargo inspection: the player learns what a ship (or a subsystem of a large
// ship) carries by keeping it close and nearly dead ahead until the class's
// scan time has run. The target monitor asks for the cargo line once a frame
// and so drives the scan.

#include "playerman/playercontrol.h"

#include "ai/ai.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"
#include "sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#define SCAN_FACING_DOT 0.95f
#define SCAN_RANGE_MIN 150.0f
#define SCAN_RANGE_EXTRA 100.0f
#define SUBSYS_SCAN_RANGE_MIN 300.0f
#define SUBSYS_SCAN_RANGE_EXTRA 250.0f
// Classes whose subsystems are scanned rather than the hull.
#define SCAN_LARGE_SHIP_CLASSES 0x40C01000u
// The cargo number's bit 0x40 belongs to the mission code.
#define CARGO_NUMBER_MASK 0xBF
// The cargo line flashes through the target monitor's flash record 1.
#define TBOX_FLASH_CARGO 1

#define SND_CARGO_REVEAL 5
#define SND_CARGO_SCAN 66
#define SND_REVEAL_PRIORITY 1

static void game_sound_once(int n)
{
    if (Snds && n >= 0 && n < Num_game_sounds) {
        snd_play(&Snds[n], 0.0f, 1.0f, SND_REVEAL_PRIORITY);
    }
}

void player_start_scan_sound()
{
    if (!Player || Player->scan_sound != -1) {
        return;
    }
    if (Snds && SND_CARGO_SCAN < Num_game_sounds) {
        Player->scan_sound = snd_play_looping(&Snds[SND_CARGO_SCAN], 0.0f, -1, -1, 1.0f);
    }
}

void player_stop_scan_sound()
{
    if (!Player || Player->scan_sound == -1) {
        return;
    }
    snd_stop(Player->scan_sound);
    Player->scan_sound = -1;
}

// The player faces the point: the unit vector from the player's ship to it
// is within the scan cone of the ship's forward vector.
static bool player_faces(const vec3d *point)
{
    vec3d to;
    if (vec3d_normalized_dir(&to, point, &player_obj->pos) <= 0.0f) {
        return true;  // on top of it: any direction will do
    }
    return vec3d_dot(&to, &player_obj->orient.fvec) >= SCAN_FACING_DOT;
}

// Advances the scan while the sensors work; true when it has now run longer
// than the class's scan time (the time is then cleared and the reveal sound
// plays).
static bool scan_step(float frametime, const ship *target)
{
    if (hud_sensors_working(player_obj, 0)) {
        Player->cargo_inspect_time += (int)(frametime * 1000.0f + 0.5f);
    }
    const int scan_time = Ship_classes[target->ship_class].scan_time;
    if (Player->cargo_inspect_time <= scan_time) {
        return false;
    }
    game_sound_once(SND_CARGO_REVEAL);
    Player->cargo_inspect_time = 0;
    return true;
}

static void scan_broken()
{
    target_monitor_flash_stop(TBOX_FLASH_CARGO);
    Player->cargo_inspect_time = 0;
}

// The mission's cargo name of a cargo number; empty for one outside the table.
static const char *cargo_name(int number)
{
    if (number < 0 || number >= MAX_CARGO || number >= Num_cargo) {
        return "";
    }
    return Cargo_names[number];
}

static void out_text(char *out, const char *text)
{
    std::snprintf(out, 256, "%s", text);
}

static void out_cargo(char *out, const char *format_text, const char *name)
{
    // The localised text carries the one "%s" of the cargo name; anything
    // else in it is shown as it stands.
    const char *at = std::strstr(format_text, "%s");
    if (!at) {
        out_text(out, format_text);
        return;
    }
    std::snprintf(out, 256, "%.*s%s%s", (int)(at - format_text), format_text, name, at + 2);
}

// The ship the player targets; null when there is none.
static object *scan_target_object()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *objp = &obj_array[Player_ai->target_obj];
    return objp->type == OBJ_SHIP ? objp : nullptr;
}

static bool class_valid(const ship *shipp)
{
    return shipp && shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes;
}

int player_cargo_scan_text(float frametime, char *out)
{
    if (!out) {
        return 0;
    }
    out[0] = '\0';
    object *target = scan_target_object();
    ship *shipp = ship_of_object(target);
    if (!Player || !player_obj || !shipp || !class_valid(shipp)) {
        return 0;
    }
    const uint class_flags = Ship_classes[shipp->ship_class].flags;
    const bool big = (class_flags & SCAN_LARGE_SHIP_CLASSES) != 0;
    const bool toggle = (shipp->flags2 & SHIP2_TOGGLE_SUBSYSTEM_SCANNING) != 0;
    if (big != toggle) {
        return player_subsys_scan_text(frametime, out);
    }

    const bool scannable = (shipp->flags & SHIP_SCANNABLE) != 0;
    if (!scannable) {
        const uint cargo_kinds = game_is_normal() ? (SCF_CARGO | SCF_TRANSPORT)
                                                         : (SCF_CARGO | SCF_TRANSPORT | SCF_FIGHTER | SCF_BOMBER);
        if (!(class_flags & cargo_kinds)) {
            return 0;
        }
        if (game_is_multiplayer() &&
            (!(class_flags & (SCF_FIGHTER | SCF_BOMBER)) || !(target->flags & OBJ_FLAG_PLAYER_SHIP))) {
            return 0;
        }
    }

    if (shipp->flags & SHIP_CARGO_REVEALED) {
        if (scannable) {
            out_text(out, XSTR("Scanned", 85));
        } else if (class_flags & (SCF_CARGO | SCF_TRANSPORT)) {
            const char *name = cargo_name(shipp->cargo1 & CARGO_NUMBER_MASK);
            if (name[0] == '#') {
                out_cargo(out, XSTR("passengers:\n   %s", 83), name + 1);
            } else {
                out_cargo(out, XSTR("cargo: %s", 84), name);
            }
        } else {
            // A player's fighter in a multiplayer game: who flies it.
            const int np = multi_player_index_by_object(target);
            if (np >= 0 && np < MAX_NET_PLAYERS && net_players[np].pilot) {
                const player *pilot = net_players[np].pilot;
                std::snprintf(out, 256, "%.*s", (int)sizeof(pilot->callsign) - 1, pilot->callsign);
            }
        }
        Player->cargo_inspect_time = 0;
        return 1;
    }

    const float range = std::max(SCAN_RANGE_MIN, target->radius + SCAN_RANGE_EXTRA);
    if (Player_ai->target_distance >= range) {
        out_text(out, scannable ? XSTR("not scanned", 87) : XSTR("cargo: <unknown>", 86));
        return 1;
    }

    if (player_faces(&target->pos)) {
        out_text(out, scannable ? XSTR("scanning", 89) : XSTR("cargo: inspecting", 88));
        if (scan_step(frametime, shipp)) {
            ship_reveal_cargo(shipp, 0);
        }
        return 1;
    }

    out_text(out, scannable ? XSTR("not scanned", 87) : XSTR("cargo: <unknown>", 86));
    scan_broken();
    return 1;
}

int player_subsys_scan_text(float frametime, char *out)
{
    if (!out) {
        return 0;
    }
    out[0] = '\0';
    object *target = scan_target_object();
    ship *shipp = ship_of_object(target);
    if (!Player || !player_obj || !Player_ai || !shipp || !class_valid(shipp)) {
        return 0;
    }
    ship_subsys *ss = Player_ai->target_subsys;
    if (!ss || !ss->system_info) {
        return 0;
    }
    if (!(shipp->flags & SHIP_SCANNABLE) || !subsys_name_allows_cargo(ss->system_info->subobj_name)) {
        return 0;
    }

    if (ss->flags & SSF_CARGO_REVEALED) {
        const char *name = ss->subsys_cargo_name < 0 ? XSTR("Nothing", 1493) : cargo_name(ss->subsys_cargo_name);
        out_cargo(out, XSTR("cargo: %s", 84), name);
        Player->cargo_inspect_time = 0;
        return 1;
    }

    const float r = ss->system_info->radius;
    const bool big = (Ship_classes[shipp->ship_class].flags & SCAN_LARGE_SHIP_CLASSES) != 0;
    const float range = big ? std::max(SUBSYS_SCAN_RANGE_MIN, r + SUBSYS_SCAN_RANGE_EXTRA)
                            : std::max(SCAN_RANGE_MIN, r + SCAN_RANGE_EXTRA);
    if (Player_ai->target_distance >= range) {
        out_text(out, XSTR("cargo: <unknown>", 86));
        return 1;
    }

    vec3d pos;
    hud_subsys_world_pos(target, ss, &pos);
    int sx = 0, sy = 0;
    const int in_sight = target_monitor_subsys_screen_pos(target, &sx, &sy);
    if (player_faces(&pos) && in_sight != 0) {
        out_text(out, XSTR("cargo: inspecting", 88));
        if (scan_step(frametime, shipp)) {
            ship_subsys_reveal_cargo(shipp, ss, 0);
        }
        return 1;
    }

    out_text(out, XSTR("cargo: <unknown>", 86));
    scan_broken();
    return 1;
}
