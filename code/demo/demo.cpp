// Demo recording: the console toggle, the playback move rule and the event
// hooks. No stream is ever made, so the hooks have nothing to write into.

#include "demo/demo.h"
#include "demo/demo_internal.h"

#include "debugconsole/console.h"
#include "globalincs/gamemode.h"
#include "object/object.h"
#include "weapon/weapon.h"

int Demo_record_requested = 0;

// The "demo" command flips the request whatever the handler was asked to do.
CONSOLE_COMMAND(demo, "")
{
    Demo_record_requested = !Demo_record_requested;
    console_printf(Demo_record_requested ? "Demo will be recorded\n" : "Demo will NOT be recorded\n");
}

int demo_object_may_move(const object *obj)
{
    if (!game_is_demo_recording() && !game_is_demo_playback()) {
        return 1;
    }
    if (obj->type == OBJ_SHIP) {
        return 0;
    }
    if (obj->type == OBJ_WEAPON && obj->instance >= 0 && obj->instance < MAX_WEAPONS) {
        const int wclass = Weapons[obj->instance].weapon_info_index;
        if (wclass >= 0 && wclass < MAX_WEAPON_TYPES && Weapon_classes[wclass].subtype == WP_MISSILE) {
            return 0;
        }
    }
    return 1;
}

void demo_write_primary_fire(const object *ship_obj, int bank, int linked)
{
    (void)ship_obj;
    (void)bank;
    (void)linked;
}

void demo_write_unique_message(const char *message_name, const char *sender_name, int value1, int value2)
{
    (void)message_name;
    (void)sender_name;
    (void)value1;
    (void)value2;
}

void demo_write_builtin_message(int message, const int *sender_objnum, int value1, int value2)
{
    (void)message;
    (void)sender_objnum;
    (void)value1;
    (void)value2;
}

void demo_write_object_create(const char *parse_object_name, int signature)
{
    (void)parse_object_name;
    (void)signature;
}

void demo_write_warp_in(int signature, int ship_flags)
{
    (void)signature;
    (void)ship_flags;
}

void demo_write_warp_out(int signature, int ship_flags)
{
    (void)signature;
    (void)ship_flags;
}

void demo_write_ship_exit(int signature, int ship_flags)
{
    (void)signature;
    (void)ship_flags;
}

void demo_write_ship_dying(const object *ship_obj)
{
    (void)ship_obj;
}
