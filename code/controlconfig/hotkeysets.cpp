// The local player's eight hotkey target sets (F5 to F12): a shared pool of
// 150 list nodes, the sets as circular lists with sentinels in the player
// record, and the saved list that carries the player's own sets over when
// the same mission is flown again.

#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "globalincs/linklist.h"
#include "hud/hudtarget.h"
#include "io/key.h"
#include "io/timer.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstring>

// Keeps the player's target sets as rings whose nodes move between one free list and the sentinels
// in the player record. hotkey_sets_level_reset links the pool and must run first;
// hotkey_level_init then fills the sets from the saved list or from the mission's hotkeys. New
// members all enter through hud_target_hotkey_add_remove, which toggles, so callers have to avoid
// naming a ship twice. hud_hotkey_sets_purge drops lost ships and then lets hotkey_save_or_restore
// do its timed work.
#define MAX_HOTKEY_TARGET_ITEMS 150
#define HOTKEY_SAVE_DELAY_MS 15000
// Dying or departing: such ships never stay in a set.
#define HOTKEY_SHIP_GONE_FLAGS (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)

static hotkey_node Hotkey_node_pool[MAX_HOTKEY_TARGET_ITEMS];
static hotkey_node Hotkey_free_list;

hotkey_saved_list Hotkey_saved = {};

// A sentinel that was never linked (a fresh or cleared player record)
// stands for an empty list.
static void list_make_empty(hotkey_node *head)
{
    ring_init(head);
    head->origin = 0;
    head->target_obj = nullptr;
}

static void list_ensure(hotkey_node *head)
{
    if (!ring_is_linked(head)) {
        list_make_empty(head);
    }
}

// Moves a member to the back of the free list.
static void node_free(hotkey_node *n)
{
    // The node goes back to the pool, so its links now belong to the free list; a caller walking a
    // set must not step on from it.
    list_ensure(&Hotkey_free_list);
    ring_remove(n);
    n->target_obj = nullptr;
    ring_append(&Hotkey_free_list, n);
}

static hotkey_node *set_head(int set)
{
    // The cast turns a negative set into a huge number, so one comparison rejects both -1 and
    // values past the last set.
    if (!Player || (unsigned)set >= MAX_KEYED_TARGETS) {
        return nullptr;
    }
    hotkey_node *head = &Player->hotkey_sets[set];
    list_ensure(head);
    return head;
}

// Frees every member of the set for which gone() holds.
template <typename Pred> static void set_drop_members(hotkey_node *head, Pred gone)
{
    // Nodes leave the ring during the walk, so this depends on ring_each having the next node
    // before the body runs.
    for (hotkey_node *n : ring_each(head)) {
        if (gone(n)) {
            node_free(n);
        }
    }
}

// Relinks the pool without taking nodes out of their rings. The set sentinels therefore have to be
// emptied in the same call, or a set would still lead into nodes that are now free.
void hotkey_sets_level_reset()
{
    list_make_empty(&Hotkey_free_list);
    for (hotkey_node &n : Hotkey_node_pool) {
        n.origin = 0;
        n.target_obj = nullptr;
        ring_append(&Hotkey_free_list, &n);
    }
    if (Player) {
        for (hotkey_node &head : Player->hotkey_sets) {
            list_make_empty(&head);
        }
        Player->current_hotkey_set = -1;
    }
}

// Toggles membership: an object already in the set is taken out, any other is appended at the
// back. The player's own ship, objects that are not ships and ships on their way out are refused.
void hud_target_hotkey_add_remove(int set, object *objp, int how_to_add)
{
    if (game_is_multiplayer() && game_is_standalone()) {
        return;
    }
    hotkey_node *head = set_head(set);
    if (!head || !objp || objp->type != OBJ_SHIP || objp == player_obj) {
        return;
    }
    const ship *shipp = ship_of_object(objp);
    if (!shipp || (shipp->flags & HOTKEY_SHIP_GONE_FLAGS)) {
        return;
    }
    // The player's own choices win over the mission's.
    if (how_to_add == HOTKEY_MISSION_FILE_ADDED) {
        // Runs before the toggle, so a mission request neither adds to nor removes from a set in
        // which the player has put something.
        for (const hotkey_node *n = ring_first(head); n; n = ring_next(head, n)) {
            if (n->origin == HOTKEY_USER_ADDED) {
                return;
            }
        }
    }
    for (hotkey_node *n = ring_first(head); n; n = ring_next(head, n)) {
        if (n->target_obj == objp) {
            node_free(n);
            return;
        }
    }
    // Before the first level reset the free list is unlinked; it then becomes an empty ring and
    // the request ends at the check below.
    list_ensure(&Hotkey_free_list);
    hotkey_node *n = ring_first(&Hotkey_free_list);
    if (!n) {
        return;  // every node is in use
    }
    ring_remove(n);
    ring_append(head, n);
    n->target_obj = objp;
    n->origin = how_to_add;
}

void hud_target_hotkey_clear(int set)
{
    hotkey_node *head = set_head(set);
    if (!head) {
        return;
    }
    set_drop_members(head, [](const hotkey_node *) { return true; });
    // An emptied set cannot stay the selected one.
    if (Player->current_hotkey_set == set) {
        Player->current_hotkey_set = -1;
    }
}

// Targets the next visible member of a set, wrapping round at the end. If no member is visible,
// both the target and the selected set stay as they are.
void hud_target_hotkey_select(int set)
{
    hotkey_node *head = set_head(set);
    if (!head || ring_is_empty(head) || !Player_ai || !Player_ship) {
        return;
    }
    auto visible = [](const hotkey_node *n) { return awacs_get_level(n->target_obj, Player_ship, 1) > 1.0f; };
    int visible_count = 0;
    for (const hotkey_node *n = ring_first(head); n; n = ring_next(head, n)) {
        visible_count += visible(n) ? 1 : 0;
    }
    if (visible_count == 0) {
        return;
    }
    const hotkey_node *first = nullptr, *current = nullptr, *following = nullptr;
    // Finds the first visible member, the current target and the first visible one after it. With
    // A, B and C visible and B targeted, C is chosen; with C targeted nothing follows, so it is A
    // again.
    for (const hotkey_node *n = ring_first(head); n; n = ring_next(head, n)) {
        if (visible(n)) {
            if (!first) {
                first = n;
            }
            if (current) {
                following = n;
                break;
            }
        }
        // Comes after the test for a following member, so the current target is not taken as its
        // own successor.
        if (!current && OBJ_INDEX(n->target_obj) == Player_ai->target_obj) {
            current = n;
        }
    }
    // The current target is not in this set, so cycling begins at the first visible member.
    if (!current) {
        current = following = first;
    }
    const hotkey_node *chosen = current;
    if (visible_count > 1) {
        chosen = following ? following : (first ? first : current);
    }
    if (chosen->target_obj != player_obj) {
        ai_set_target(Player_ai, OBJ_INDEX(chosen->target_obj));
    }
    Player->current_hotkey_set = set;
}

int hotkey_key_to_set(int key)
{
    switch (key) {
    case KEY_F5:
        return 0;
    case KEY_F6:
        return 1;
    case KEY_F7:
        return 2;
    case KEY_F8:
        return 3;
    case KEY_F9:
        return 4;
    case KEY_F10:
        return 5;
    case KEY_F11:
        return 6;
    case KEY_F12:
        return 7;
    // Other codes, including a function key with a modifier bit, give the same 0 as F5, so callers
    // must check the key beforehand.
    default:
        return 0;
    }
}

// Applies the saved entries whose ships are present now; the others wait.
static void hotkey_apply_saved()
{
    const int count = Hotkey_saved.count < MAX_HOTKEY_TARGET_ITEMS ? Hotkey_saved.count : MAX_HOTKEY_TARGET_ITEMS;
    for (int i = 0; i < count; i++) {
        hotkey_saved_entry &e = Hotkey_saved.entries[i];
        if (e.set == -1) {
            continue;
        }
        const int shipnum = ship_find_by_name(e.ship_name, 0);
        if (shipnum < 0 || Ships[shipnum].objnum < 0) {
            continue;
        }
        hud_target_hotkey_add_remove(e.set, &obj_array[Ships[shipnum].objnum], HOTKEY_USER_ADDED);
        // Marks the entry as used. Applying it again on a later pass would toggle the ship back
        // out of the set.
        e.set = -1;
    }
}

// Rearms the save for 15 seconds into the level. When a saved list exists the mission's own
// hotkeys are skipped altogether, even if none of the saved ships is present yet.
void hotkey_level_init()
{
    for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
        hud_target_hotkey_clear(set);
    }
    Hotkey_saved.done = 0;
    Hotkey_saved.save_timestamp = timestamp(HOTKEY_SAVE_DELAY_MS);
    if (Hotkey_saved.count > 0) {
        // The player's own sets from the last flight replace the mission's.
        hotkey_apply_saved();
        return;
    }
    obj_merge_created_list();
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp->type != OBJ_SHIP || (!game_is_multiplayer() && objp == player_obj)) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (shipp && shipp->hotkey != -1 && shipp->hotkey != MAX_KEYED_TARGETS) {
            hud_target_hotkey_add_remove(shipp->hotkey, objp, HOTKEY_MISSION_FILE_ADDED);
        }
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        const wing_record &wing = Wings[w];
        // Both -1 and MAX_KEYED_TARGETS mean that the wing has no set, as for single ships above.
        if (wing.hotkey == -1 || wing.hotkey == MAX_KEYED_TARGETS || wing.present_count < 1) {
            continue;
        }
        for (int i = 0; i < wing.present_count && i < MAX_SHIPS_PER_WING; i++) {
            const int shipnum = wing.ships[i];
            if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
                continue;
            }
            hud_target_hotkey_add_remove(wing.hotkey, &obj_array[Ships[shipnum].objnum], HOTKEY_MISSION_FILE_ADDED);
        }
    }
}

void hotkey_mission_add(int set, int objnum, int origin)
{
    // With three saved entries, a ship arriving after 10 seconds is ignored here and one arriving
    // after 20 seconds is added. Without saved entries there is no waiting.
    if (Hotkey_saved.count > 0 &&
        (Hotkey_saved.save_timestamp == 0 || !timestamp_passed(Hotkey_saved.save_timestamp))) {
        return;
    }
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    hud_target_hotkey_add_remove(set, &obj_array[objnum], origin);
}

void hotkey_saved_clear()
{
    // Readers go by the count, so the entries need no wiping. The timer is left running, and a
    // level that has not saved yet still will.
    Hotkey_saved.count = 0;
}

// Before the deadline it retries saved entries whose ships were absent; after it, it saves once
// and then does nothing until hotkey_level_init clears done.
void hotkey_save_or_restore()
{
    if (Hotkey_saved.save_timestamp != 0 && timestamp_passed(Hotkey_saved.save_timestamp)) {
        if (Hotkey_saved.done) {
            return;
        }
        for (hotkey_saved_entry &e : Hotkey_saved.entries) {
            e.set = -1;
            e.ship_name[0] = 0;
        }
        Hotkey_saved.count = 0;
        for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
            hotkey_node *head = set_head(set);
            if (!head) {
                break;
            }
            // A ship in sets 0 and 3 takes two entries. Members are written in set order, so
            // restoring ships that are all present rebuilds the same order; the origin is not
            // kept, and they return as the player's.
            for (const hotkey_node *n = ring_first(head); n; n = ring_next(head, n)) {
                const ship *shipp = ship_of_object(n->target_obj);
                if (!shipp || Hotkey_saved.count >= MAX_HOTKEY_TARGET_ITEMS) {
                    continue;
                }
                hotkey_saved_entry &e = Hotkey_saved.entries[Hotkey_saved.count++];
                e.set = set;
                SAFE_STRCPY(e.ship_name, shipp->ship_name);
            }
        }
        Hotkey_saved.done = 1;
        return;
    }
    if (Hotkey_saved.count > 0) {
        hotkey_apply_saved();
    }
}

void hud_hotkey_sets_purge()
{
    for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
        hotkey_node *head = set_head(set);
        if (!head) {
            break;
        }
        // The object is checked before its ship is looked up, since a target may be marked dead or
        // no longer be a ship.
        set_drop_members(head, [](const hotkey_node *n) {
            const object *objp = n->target_obj;
            if (!objp || objp->type != OBJ_SHIP || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                return true;
            }
            const ship *shipp = ship_of_object(objp);
            return !shipp || (shipp->flags & HOTKEY_SHIP_GONE_FLAGS) != 0;
        });
    }
    // Comes after the purge so that lost ships are not written to the saved list.
    hotkey_save_or_restore();
}

void hotkey_sets_validate()
{
    for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
        hotkey_node *head = set_head(set);
        if (!head) {
            break;
        }
        set_drop_members(head, [](const hotkey_node *n) {
            const object *objp = n->target_obj;
            if (!objp) {
                return true;
            }
            // A member stays only while an object on the used list has the signature of its
            // target; with an empty list all members are dropped.
            for (const object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
                if (o->signature == objp->signature) {
                    return false;
                }
            }
            return true;
        });
    }
}
