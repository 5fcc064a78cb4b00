// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "object/object.h"
#include "ship/ship.h"

void hud_targetbox_toggle_wireframe()
{
    ENGINE_STUB();
}

static int Tbox_flash_end[TBOX_FLASH_COUNT];
static int Tbox_flash_next[TBOX_FLASH_COUNT];
static uint Tbox_flash_bright = 0;

void target_monitor_init()
{
    ENGINE_STUB();
    for (int i = 0; i < TBOX_FLASH_COUNT; i++) {
        Tbox_flash_end[i] = 1;
        Tbox_flash_next[i] = 1;
    }
    Tbox_flash_bright = 0;
}

void target_monitor_page_in()
{
    ENGINE_STUB();
}

void target_monitor_static_reset()
{
    ENGINE_STUB();
}

void target_monitor_render()
{
    ENGINE_STUB();
}

void target_monitor_scan_sound()
{
    ENGINE_STUB();
}

void target_monitor_flash_start(int index, int ms)
{
    ENGINE_STUB();
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return;
    }
    Tbox_flash_end[index] = timestamp(ms);
    if (!timestamp_is_set(Tbox_flash_next[index])) {
        Tbox_flash_next[index] = 1;
    }
}

void target_monitor_flash_stop(int index)
{
    ENGINE_STUB();
    if (index >= 0 && index < TBOX_FLASH_COUNT) {
        Tbox_flash_end[index] = 1;
    }
}

int target_monitor_flash_color(int index, int fast)
{
    ENGINE_STUB();
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index])) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_next[index]) && timestamp_passed(Tbox_flash_next[index])) {
        Tbox_flash_next[index] = timestamp(fast ? 100 : 200);
        Tbox_flash_bright ^= 1u << index;
    }
    return (Tbox_flash_bright >> index) & 1u;
}

int target_monitor_flash_is_bright(int index)
{
    ENGINE_STUB();
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    return (int)((Tbox_flash_bright >> index) & 1u);
}

int target_monitor_flash_expired(int index)
{
    ENGINE_STUB();
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 1;
    }
    return timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index]);
}

void target_monitor_object_strength(const object *objp, float *shield, float *hull)
{
    ENGINE_STUB();
    float s = 0.0f, h = 0.0f;
    const ship *shipp = ship_of_object(objp);
    if (shipp && shipp->ship_max_hull_strength > 0.0f) {
        h = objp->hull_strength / shipp->ship_max_hull_strength;
    }
    if (shield) {
        *shield = s;
    }
    if (hull) {
        *hull = h;
    }
}

char *target_monitor_shorten_subsys_name(char *name)
{
    ENGINE_STUB();
    return name;
}

void target_monitor_new_target_flashes()
{
    ENGINE_STUB();
}

int target_monitor_draw_static(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
    return 0;
}

void target_monitor_draw_distance_speed()
{
    ENGINE_STUB();
}

void target_monitor_draw_cargo(object *target, float frametime)
{
    ENGINE_STUB();
    (void)target;
    (void)frametime;
}
