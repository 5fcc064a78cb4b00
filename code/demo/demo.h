/*
 * Demo recording: the "demo" console toggle, the check that keeps ships and
 * missiles still while a demo plays, and the event hooks that the ship,
 * weapon and message code call while a demo is recorded.
 *
 * Invariants callers rely on:
 * - Nothing here starts a recording or a playback: the game-mode bits
 *   GM_DEMO_RECORD and GM_DEMO_PLAYBACK are never set, no event stream
 *   exists, and the hooks record nothing.
 * - Callers call the hooks only under GM_DEMO_RECORD.
 */
#ifndef DEMO_DEMO_H
#define DEMO_DEMO_H

#include "globalincs/pstypes.h"

struct object;

// Event types of the stream the hooks would write.
#define DEMO_EVENT_PRIMARY_FIRE 3
#define DEMO_EVENT_UNIQUE_MESSAGE 4
#define DEMO_EVENT_BUILTIN_MESSAGE 5
#define DEMO_EVENT_OBJECT_CREATE 6
#define DEMO_EVENT_WARP_IN 7
#define DEMO_EVENT_WARP_OUT 8
#define DEMO_EVENT_SHIP_EXIT 9
#define DEMO_EVENT_SHIP_DYING 10

// 1 when the simulation may move obj: always without a demo; during one, 0
// for ships and secondary weapons.
int demo_object_may_move(const object *obj);

// Event hooks, one per recorded event; with no stream they record nothing.
void demo_write_primary_fire(const object *ship_obj, int bank, int linked);
void demo_write_unique_message(const char *message_name, const char *sender_name, int value1, int value2);
void demo_write_builtin_message(int message, const int *sender_objnum, int value1, int value2);
void demo_write_object_create(const char *parse_object_name, int signature);
void demo_write_warp_in(int signature, int ship_flags);
void demo_write_warp_out(int signature, int ship_flags);
void demo_write_ship_exit(int signature, int ship_flags);
void demo_write_ship_dying(const object *ship_obj);

#endif
