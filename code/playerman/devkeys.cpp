// Developer facilities in the key handling: typed cheat codes, the keys that
// arrive with the keyboard's developer bit, and the swap to the alternative
// flight model.

#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "hud/hudmessage.h"
#include "io/key.h"
#include "localization/localize.h"
#include "math/scramble.h"
#include "math/vecmat.h"
#include "menuui/mainhallmenu.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "model/model.h"
#include "object/object.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "weapon/weapon.h"

#include <cstdlib>
#include <cstring>

// Set to 1 by the enabling code in a normal game and cleared by the next key that reaches
// cheat_code_key in multiplayer. The other codes do not test it; they have their own conditions in
// cheat_code_key.
int cheats_enabled = 0;
// Nonzero while the player's object carries the alternative record, so it tells
// physics_style_toggle whether to save the current record or put the saved one back.
int physics_style_alt = 0;

// The keyboard gives its debug modifier only in a single-player game with
// cheats (or the developer option) on; it asks the game through these, from
// program start, before any start-up code runs.
static bool devkeys_single_player_game()
{
    return (game_mode & GM_NORMAL) != 0;
}

static bool devkeys_cheats_on()
{
    return cheats_enabled != 0;
}

// The comma expression runs the registration for its side effect and yields true, so the call
// happens during static initialization. Nothing reads the constant, but removing it would also
// remove the registration.
static const bool Devkeys_sources_installed =
    (key_set_game_sources(devkeys_single_player_game, devkeys_cheats_on), true);

// ---- Cheat codes ----

#define CHEAT_BUFFER_LENGTH 20

// The last characters typed, oldest first; the newest is at the end.
static char cheat_buffer[CHEAT_BUFFER_LENGTH + 1];

// The six codes, only in scrambled form, in the order they are tried.
enum {
    CHEAT_MISSION_JUMP,
    CHEAT_SPAWN_SHIP,
    CHEAT_SCHOOL,
    CHEAT_HALL_VARIANT,
    CHEAT_FISH,
    CHEAT_ENABLE,
    CHEAT_COUNT
};
// The enum above indexes this table, so a new code needs its enumerator and its string at the same
// position. Typed text is scrambled and compared in that form; the table is not unscrambled here.
static const char *const cheat_codes[CHEAT_COUNT] = {
    "nn^jo^bfm[l^anrQp", "XpslRswThjjShpRuV", "llsvXsvTnjQqQqqvt",
    "WW`cr`fccbiRWowTT", "sscVjsuohkcqoRrsk", "bbkdfSsngTksrtWne",
};

// A random offset of -700..700 on each axis for the spawned ship.
#define SPAWN_SPREAD 700.0f
#define SPAWN_STEP 200.0f

// Both ends can be returned, since rand() may give 0 or RAND_MAX. Callers that turn the result
// into an index must allow for hi itself.
static float rand_between(float lo, float hi)
{
    return lo + (hi - lo) * ((float)rand() / (float)RAND_MAX);
}

// The point lies inside the object's model box doubled about its centre.
static bool inside_doubled_box(const vec3d *point, const object *objp)
{
    // An object without a ship or a loaded model counts as not containing the point, so it does
    // not hold up the search for a free place.
    const ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    if (!pm) {
        return false;
    }
    // The box is stored along the model's own axes, so the offset from the object's position is
    // turned into the object's frame before the comparison.
    vec3d rel, local;
    vec3d_sub(&rel, point, &objp->pos);
    vec3d_rotate(&local, &rel, &objp->orient);
    const float p[3] = {local.x, local.y, local.z};
    const float lo[3] = {pm->box_min.x, pm->box_min.y, pm->box_min.z};
    const float hi[3] = {pm->box_max.x, pm->box_max.y, pm->box_max.z};
    for (int a = 0; a < 3; a++) {
        // The limits are scaled from the model's origin: a box from -10 to 30 on an axis is tested
        // as -20 to 60. A point exactly on a doubled face counts as outside.
        if (p[a] <= 2.0f * lo[a] || p[a] >= 2.0f * hi[a]) {
            return false;
        }
    }
    return true;
}

// A ship of the table's last class appears near the player and warps in,
// moved until it sits clear of every other ship.
static void cheat_spawn_ship()
{
    // The class spawned is Num_ship_classes - 1, so an empty table has to be refused before that
    // index is formed.
    if (Num_ship_classes < 1 || !player_obj) {
        return;
    }
    vec3d pos = player_obj->pos;
    pos.x += rand_between(-SPAWN_SPREAD, SPAWN_SPREAD);
    pos.y += rand_between(-SPAWN_SPREAD, SPAWN_SPREAD);
    pos.z += rand_between(-SPAWN_SPREAD, SPAWN_SPREAD);
    // Each move restarts the test from the first ship; a crowded space could
    // keep it going, so the moves are bounded.
    for (int moves = 0; moves < 1000;) {
        // Stays true only if the whole ship list is walked without a hit. One move can push the
        // point into a ship already passed, which is why the walk starts again after each one.
        bool clear = true;
        for (const ship_obj *so : ship_objs()) {
            if (so->objnum < 0 || so->objnum >= MAX_OBJECTS || !inside_doubled_box(&pos, ship_obj_object(so))) {
                continue;
            }
            // The moves run along the world x and y axes, so the z chosen at random above is kept.
            static const vec3d steps[4] = {{SPAWN_STEP, 0, 0}, {-SPAWN_STEP, 0, 0}, {0, SPAWN_STEP, 0}, {0, -SPAWN_STEP, 0}};
            // The cast truncates, so 0 to 3.9 gives the indexes 0 to 3, with 3 slightly rarer than
            // the others: a draw of 2.7 picks step 2. The clamp below keeps the index inside the
            // table.
            const int dir = (int)rand_between(0.0f, 3.9f);
            vec3d_add_to(&pos, &steps[dir < 0 ? 0 : (dir > 3 ? 3 : dir)]);
            clear = false;
            moves++;
            break;
        }
        if (clear) {
            break;
        }
    }
    // Also reached when the 1000 moves run out, in which case the ship is created at the last
    // point tried. A negative result means there is no object to warp in.
    const int objnum = ship_create(&vmd_identity_matrix, &pos, Num_ship_classes - 1);
    if (objnum >= 0) {
        shipfx_start_warp_in(&obj_array[objnum]);
    }
}

// The main hall shown is not the first one.
static bool main_hall_is_first()
{
    // Entry 0 of either row of Main_hall_defs counts as the first hall, so the current pointer is
    // compared with both.
    for (int res = 0; res < 2; res++) {
        if (Main_hall_current == &Main_hall_defs[res][0]) {
            return true;
        }
    }
    return false;
}

// Takes one key at a time and compares the newest characters with every code, so no end-of-code
// key is needed. Key 0 leaves the buffer as it is, and a key in multiplayer clears the cheats
// without being recorded.
void cheat_code_key(int key)
{
    if (key == 0) {
        return;
    }
    if (game_is_multiplayer()) {
        cheats_enabled = 0;
        return;
    }
    // Drops the oldest of the 20 characters and moves the other 19 down one place, which frees
    // index 19 for the new one. The extra element at index 20 holds the terminator.
    std::memmove(cheat_buffer, cheat_buffer + 1, CHEAT_BUFFER_LENGTH - 1);
    cheat_buffer[CHEAT_BUFFER_LENGTH - 1] = (char)key_to_ascii(key);
    cheat_buffer[CHEAT_BUFFER_LENGTH] = '\0';

    // Characters not typed yet read as an end of text, so only a whole code
    // can match.
    const char *typed = string_scramble(cheat_buffer + CHEAT_BUFFER_LENGTH - SCRAMBLE_MAX_LENGTH);
    // All comparisons are finished before any code takes effect, so the actions below work from
    // fixed results and not from the scrambled text.
    bool match[CHEAT_COUNT];
    for (int i = 0; i < CHEAT_COUNT; i++) {
        match[i] = std::strcmp(typed, cheat_codes[i]) == 0;
    }

    if (match[CHEAT_ENABLE] && game_is_normal()) {
        cheats_enabled = 1;
        weapon_load_other_models();
        hud_message_printf("%s", "Cheats enabled");
    }
    const bool main_menu = gameseq_get_state(0) == GS_STATE_MAIN_MENU;
    // Main_hall_current is tested before main_hall_is_first, because a null pointer would match
    // neither row and so pass as a later hall.
    if (match[CHEAT_FISH] && main_menu && Main_hall_current && !main_hall_is_first()) {
        main_hall_fish_start();
    }
    if (match[CHEAT_HALL_VARIANT]) {
        main_hall_set_variant();
    }
    if (match[CHEAT_MISSION_JUMP] && main_menu) {
        main_hall_mission_jump_prompt();
    }
    if (match[CHEAT_SCHOOL] && game_is_in_mission()) {
        hud_message_printf("%s", "Prepare to be taken to school");
    }
    if (match[CHEAT_SPAWN_SHIP] && game_is_in_mission() && player_obj) {
        hud_message_printf("%s", "Walk the plank");
        cheat_spawn_ship();
    }
}

// ---- Developer keys ----

static void dev_message(const char *format, const char *arg)
{
    // Passes on exactly one string argument, so format needs a single %s. Messages with a number
    // or two arguments call hud_message_printf_from directly.
    hud_message_printf_from(HUD_SOURCE_HIDDEN, format, arg);
}

// Gives null for an index outside the object array and for a slot whose object is gone (OBJ_NONE),
// so callers need just one null test.
static object *dev_target()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[Player_ai->target_obj];
    return t->type == OBJ_NONE ? nullptr : t;
}

// The next (step +1) or previous (-1) weapon class of the subtype after
// current, in table order with wrapping; current when there is no other.
static int next_weapon_class(int current, int subtype, int step)
{
    const int n = Num_weapon_types;
    if (n < 2) {
        return current;
    }
    // An invalid current starts the search from class 0; with step 1 the first class tested is
    // then 1, and 0 comes last.
    int c = (current >= 0 && current < n) ? current : 0;
    for (int i = 0; i < n; i++) {
        // Adding n keeps the left side of % from going negative: with 5 classes, stepping -1 from
        // 0 gives (0 - 1 + 5) % 5 = 4. After n steps the walk is back at its start, so a class
        // that is alone in its subtype finds itself.
        c = (c + step + n) % n;
        if (Weapon_classes[c].subtype == subtype) {
            return c;
        }
    }
    return current;
}

// Changes the weapon class in the player's currently selected bank, in place through a pointer to
// the slot. The ammunition count of the bank is not touched.
static void force_bank_weapon(bool primary, int step)
{
    ship_weapon *sw = Player_ship ? &Player_ship->weapons : nullptr;
    if (!sw || Num_weapon_types < 2) {
        return;
    }
    const int bank = primary ? sw->current_primary_bank : sw->current_secondary_bank;
    const int limit = primary ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS;
    if (bank < 0 || bank >= limit) {
        return;
    }
    int *slot = primary ? &sw->primary_bank_weapons[bank] : &sw->secondary_bank_weapons[bank];
    *slot = next_weapon_class(*slot, primary ? WP_LASER : WP_MISSILE, step);
    // When no class of the subtype exists the slot keeps its old value, which may be out of range,
    // so it is checked before it indexes Weapon_classes for the message.
    if (*slot < 0 || *slot >= Num_weapon_types) {
        return;
    }
    if (primary) {
        dev_message(XSTR("Primary Weapon forced to %s", 19), Weapon_classes[*slot].name);
    } else {
        dev_message(XSTR("Secondary Weapon forced to %s", 18), Weapon_classes[*slot].name);
    }
}

// Refills the ship's missiles and ballistic rounds to its class's capacities.
static void fill_ship_weapons(ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return;
    }
    const ship_class_info *sci = &Ship_classes[shipp->ship_class];
    ship_weapon *sw = &shipp->weapons;
    for (int b = 0; b < sw->num_secondary_banks && b < MAX_SHIP_SECONDARY_BANKS; b++) {
        sw->secondary_bank_ammo[b] = ship_bank_full_load(sw->secondary_bank_weapons[b], sci->secondary_bank_capacity[b], 1);
    }
    for (int b = 0; b < sw->num_primary_banks && b < MAX_SHIP_PRIMARY_BANKS; b++) {
        const int wc = sw->primary_bank_weapons[b];
        // Primary banks that are not ballistic are skipped, since the refill concerns rounds and
        // not energy. The range test has to come first because it guards the table lookup.
        if (wc >= 0 && wc < MAX_WEAPON_TYPES && (Weapon_classes[wc].flags2 & WCF2_BALLISTIC)) {
            sw->primary_bank_ammo[b] = ship_bank_full_load(wc, sci->primary_bank_capacity[b], 0);
        }
    }
}

// Both variants flip the same flag; all_ships affects just the message and which ships are
// refilled at once. Turning it on with one variant and then pressing the other therefore turns it
// off.
static void toggle_full_weapons(bool all_ships)
{
    Weapons_always_full = !Weapons_always_full;
    if (!Weapons_always_full) {
        dev_message("%s", XSTR("Normal weapon energy system / missile count restored", 17));
        return;
    }
    if (all_ships) {
        dev_message("%s", XSTR("Weapon energy and missile count will always be at full ALL SHIPS!", 15));
        for (const ship_obj *so : ship_objs()) {
            if (so->objnum >= 0 && so->objnum < MAX_OBJECTS) {
                fill_ship_weapons(ship_obj_ship(so));
            }
        }
    } else {
        dev_message("%s", XSTR("Weapon energy and missile count will always be at full for player", 16));
        fill_ship_weapons(Player_ship);
    }
}

// Reads the flag as it stands, so it must be called after the flag has been flipped.
static const char *invulnerable_word(const object *objp)
{
    return (objp->flags & OBJ_FLAG_INVULNERABLE) ? XSTR("now INVULNERABLE!", 11) : XSTR("no longer invulnerable...", 12);
}

// Ships go through the normal damage routine with the player as the source. A weapon is left in
// place with 0.01 of lifeleft instead of being removed here. Objects of other types are
// unaffected.
static void kill_target(object *target)
{
    if (target->type == OBJ_SHIP) {
        ship_apply_local_damage(target, player_obj, &target->pos, 100000.0f, -1);
        ship_apply_local_damage(target, player_obj, &target->pos, 1.0f, -1);
    } else if (target->type == OBJ_WEAPON && target->instance >= 0 && target->instance < MAX_WEAPONS) {
        Weapons[target->instance].lifeleft = 0.01f;
    }
}

// The targeted subsystem takes its own strength as damage at its position;
// the mission log hears when the ship loses its engines or weapons.
static void kill_target_subsystem(object *target)
{
    ship *shipp = ship_of_object(target);
    ship_subsys *ss = Player_ai ? Player_ai->target_subsys : nullptr;
    if (!shipp || !ss || !player_obj) {
        return;
    }
    vec3d pos;
    ship_subsys_world_position(&pos, target, ss);
    ship_apply_subsys_damage(target, player_obj, &pos, ss->max_hits, nullptr);
    // This looks at the strength of all engines together, not at the subsystem just hit, so
    // destroying one engine of several does not disable the ship. The weapons test below works the
    // same way but sets no ship flag.
    if (ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) <= 0.0f) {
        mission_log_add_entry(LOG_SHIP_DISABLED, shipp->ship_name, nullptr, -1);
        shipp->flags |= SHIP_DISABLED;
    }
    if (ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS) <= 0.0f) {
        mission_log_add_entry(LOG_SHIP_DISARMED, shipp->ship_name, nullptr, -1);
    }
}

static void knock_self_down()
{
    if (!player_obj || !Player_ship) {
        return;
    }
    vec3d dir = {rand_between(-1.0f, 1.0f), rand_between(-1.0f, 1.0f), rand_between(-1.0f, 1.0f)};
    // A draw of three zeros has no direction to normalize, so the hit then comes from straight
    // ahead.
    if (vec3d_normalize_quiet(&dir) <= 0.0f) {
        dir = player_obj->orient.fvec;
    }
    vec3d pos;
    // Puts the hit on the sphere around the player: with radius 20 and direction (0, 0, 1) it
    // lands 20 units along z from the centre. The damage is applied with no source object.
    vec3d_scale_add(&pos, &player_obj->pos, &dir, player_obj->radius);
    ship_apply_local_damage(player_obj, nullptr, &pos, 25.0f, -1);
    hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("You knocked yourself down to %7.3f percent hull.\n", 9),
                            100.0f * obj_get_hull_fraction(player_obj));
}

static void spawn_asteroid()
{
    if (!player_obj) {
        return;
    }
    int type = ASTEROID_TYPE_SMALL;
    // A debris field takes its first content slot as the type; a negative slot means none is set,
    // and the small asteroid is used instead.
    if (Asteroid_field.contents == FIELD_CONTENTS_SHIP_DEBRIS && Asteroid_field.content_slots[0] >= 0) {
        type = Asteroid_field.content_slots[0];
    }
    object *objp = asteroid_create(&Asteroid_field, type, 0);
    if (!objp) {
        return;
    }
    objp->pos = player_obj->pos;
    // The object was created elsewhere, so last_pos is moved along with pos; otherwise the two
    // would differ by the whole jump to the player.
    objp->last_pos = objp->pos;
    vec3d_copy_scale(&objp->phys_info.vel, &player_obj->orient.fvec, 50.0f);
    // The physics step pulls the velocity toward desired_vel, so without this line the 50 units
    // per second given above would not last.
    objp->phys_info.desired_vel = objp->phys_info.vel;
}

static void zoom_view(float delta)
{
    View_zoom += delta;
    // Changing View_zoom alone does not reach the renderer here; the view is set again with the
    // same eye position and orientation and the new zoom.
    r3d_set_view_matrix(&r3d_eye_position, &r3d_eye_matrix, View_zoom);
    hud_message_printf_from(HUD_SOURCE_HIDDEN, delta < 0.0f ? "viewer zoom lowered to %0.2f" : "viewer zoom raised to %0.2f",
                            View_zoom);
}

void key_debug_keys(int key)
{
    if (game_is_multiplayer()) {
        return;
    }
    object *target = dev_target();
    ship *target_shipp = ship_of_object(target);
    // Just the developer bit is removed. Shift and alt stay in k and the tests below compare for
    // equality, so each combination is a separate command and one with a further modifier bit
    // matches none.
    const int k = key & ~KEY_DEBUGGED_BIT;
    const int shift = KEY_SHIFTED_BIT;
    const int alt = KEY_ALTED_BIT;

    if (k == KEY_9 || k == (shift | KEY_9)) {
        force_bank_weapon(false, (k & shift) ? -1 : 1);
    } else if (k == KEY_0 || k == (shift | KEY_0)) {
        force_bank_weapon(true, (k & shift) ? -1 : 1);
    } else if (k == KEY_W || k == (shift | KEY_W)) {
        toggle_full_weapons((k & shift) != 0);
    } else if (k == KEY_R) {
        // With no target, the rearm request is made for the player's own ship.
        object *who = target ? target : player_obj;
        if (who) {
            ai_request_rearm(who);
        }
    } else if (k == KEY_U) {
        spawn_asteroid();
    } else if (k == KEY_I) {
        if (player_obj) {
            player_obj->flags ^= OBJ_FLAG_INVULNERABLE;
            dev_message(XSTR("You are %s", 10), invulnerable_word(player_obj));
        }
    } else if (k == (shift | KEY_I)) {
        if (target_shipp) {
            target->flags ^= OBJ_FLAG_INVULNERABLE;
            hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("Player's target [%s] is %s", 13), target_shipp->ship_name,
                                    invulnerable_word(target));
        }
    } else if (k == KEY_O) {
        physics_style_toggle();
    } else if (k == KEY_G) {
        mission_goals_mark_type_complete(GOAL_TYPE_PRIMARY);
    } else if (k == (shift | KEY_G)) {
        mission_goals_mark_type_complete(GOAL_TYPE_SECONDARY);
    } else if (k == (alt | KEY_G)) {
        mission_goals_mark_type_complete(GOAL_TYPE_BONUS);
    } else if (k == KEY_K) {
        if (target) {
            kill_target(target);
        }
    } else if (k == (shift | KEY_K)) {
        if (target_shipp) {
            kill_target_subsystem(target);
        }
    } else if (k == (alt | KEY_K)) {
        knock_self_down();
    } else if (k == (alt | shift | KEY_K)) {
        if (target_shipp && target_shipp->ship_class >= 0 && target_shipp->ship_class < Num_ship_classes) {
            // A tenth of the class's full hull plus 10: a hull of 1000 gives 110. It is based on
            // the maximum, not on what is left, so repeated presses take equal amounts.
            const float damage = 10.0f + Ship_classes[target_shipp->ship_class].max_hull_strength / 10.0f;
            ship_apply_local_damage(target, player_obj, &target->pos, damage, -1);
        }
    } else if (k == KEY_X) {
        // Prints a message and changes no state.
        hud_message_printf("Cloaking has been disabled, thank you for playing cv2_core, %s", Player->callsign);
    } else if (k == KEY_C) {
        if (player_obj) {
            // Collision is switched through obj_set_flags, unlike the invulnerability bit, which
            // is flipped directly. The message then reads the flags back, so it reports the state
            // that resulted.
            obj_set_flags(player_obj, player_obj->flags ^ OBJ_FLAG_COLLIDES);
            dev_message("%s", (player_obj->flags & OBJ_FLAG_COLLIDES) ? "Player collides" : "Player no longer collides");
        }
    } else if (k == (shift | KEY_C)) {
        Debug_cmeasures_enabled = !Debug_cmeasures_enabled;
        dev_message(XSTR("Countermeasure firing: %s", 6),
                    Debug_cmeasures_enabled ? XSTR("ENABLED", 7) : XSTR("DISABLED", 8));
    } else if (k == KEY_UP) {
        debug_next_soundtrack(1);
    } else if (k == KEY_DOWN) {
        debug_next_soundtrack(-1);
    } else if (k == (shift | KEY_COMMA)) {
        // Halving is allowed while the value is above a quarter: from 1 it goes to 0.5, then 0.25,
        // and the next press plays the fail sound. Doubling below stops in the same way once 64 is
        // reached.
        if (game_is_normal() && time_compression > F1_0 / 4) {
            game_scale_time_compression(0.5f);
        } else {
            gamesnd_play_fail_sound();
        }
    } else if (k == (shift | KEY_PERIOD)) {
        if (game_is_normal() && time_compression < 64 * F1_0) {
            game_scale_time_compression(2.0f);
        } else {
            gamesnd_play_fail_sound();
        }
    } else if (k == (alt | KEY_MINUS)) {
        zoom_view(-0.1f);
    } else if (k == (alt | KEY_EQUAL)) {
        zoom_view(0.1f);
    }
}

// ---- Physics style and music ----

// The alternative flight model, built once at start.
static physics_info alt_physics_template;
// Holds the player's normal record while physics_style_alt is set; its contents have no meaning
// before the first switch.
static physics_info physics_saved;
static int controls_set_up = 0;

// Does its work on the first call and returns at once on later ones. It must run before
// physics_style_toggle, because until then the template is all zeros, mass included.
void player_controls_setup()
{
    if (controls_set_up) {
        return;
    }
    controls_set_up = 1;
    physics_init(&alt_physics_template);
    alt_physics_template.flags |= PF_ACCELERATES | PF_SLIDE_ENABLED;
    free_look_rate = {0.0f, 0.0f, 0.0f};
}

// Swaps the whole physics record, motion as well as handling. Switching on replaces the current
// velocity with the template's zero velocity, and switching back restores the velocity saved at
// the moment of the first switch.
void physics_style_toggle()
{
    if (!player_obj) {
        return;
    }
    if (!physics_style_alt) {
        physics_saved = player_obj->phys_info;
        player_obj->phys_info = alt_physics_template;
    } else {
        player_obj->phys_info = physics_saved;
    }
    // Flipped after the copies, which depend on the old value, and before the message, which names
    // the new style.
    physics_style_alt = !physics_style_alt;
    hud_message_printf_from(HUD_SOURCE_HIDDEN, "Using %s style physics for player ship.",
                            physics_style_alt ? "HALVERN" : "Corvessan");
}

void debug_next_soundtrack(int direction)
{
    // With event music off the soundtrack call is skipped altogether. A negative result from it is
    // reported with the same message.
    if (!Event_music_enabled || event_music_next_soundtrack(direction) < 0) {
        dev_message("%s", XSTR("Event music is not playing", 3));
        return;
    }
    char name[NAME_LENGTH];
    event_music_get_soundtrack_name(name, sizeof(name));
    dev_message(XSTR("Soundtrack changed to: %s", 2), name);
}
